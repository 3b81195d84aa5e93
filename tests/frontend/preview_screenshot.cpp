// Renders the preview window for a source drawing and its result into a PNG:
//   frontend_preview_screenshot SOURCE.jww RESULT.jww OUT.png  (QT_QPA_PLATFORM=offscreen)
// Not a test; the picture in docs/ comes from here.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "frontend/PreviewWindow.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.jww RESULT.jww OUT.png\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  frontend::TPreviewWindow w(argv[1], argv[2], {jww::TSweepPoints::All, jww::TSweepScope::Whole});
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  QCoreApplication::processEvents();
  w.Before->FitToPaper();
  w.After->FitToPaper();
  // Zoomed in on the source a little, as a user looking for the marks would.
  w.Before->ZoomAt(QPointF(w.Before->width() / 2.0, w.Before->height() / 2.0), 1.6);
  return w.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
