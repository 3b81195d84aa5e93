// The preview of a converted drawing: the source with the points the sweep removed marked,
// beside the written result, each drawn from its scene. Wheel zooms, dragging pans, a
// double click fits the paper again.
#pragma once

#include <QPointF>
#include <QWidget>
#include <string>

#include "scene/Picture.h"

namespace frontend {

// One drawing on its paper.
class TPreviewCanvas : public QWidget {
 public:
  explicit TPreviewCanvas(QWidget* parent = nullptr);
  void SetScene(scene::TScene s);
  const scene::TScene& Scene() const { return scene_; }
  void FitToPaper();
  // Zooms by `factor` keeping the paper point under `at` (widget pixels) in place.
  void ZoomAt(QPointF at, double factor);
  double Scale() const { return view_.scale; }  // pixels per paper millimetre
  QSize sizeHint() const override { return {560, 420}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  scene::TScene scene_;
  scene::TView view_;
  QPointF dragFrom_;
  bool fitted_ = false;
};

class TPreviewWindow : public QWidget {
 public:
  // `result` empty or unreadable: only the source is shown, with a note.
  TPreviewWindow(const std::string& source, const std::string& result, scene::TSweepChoice choice,
                 QWidget* parent = nullptr);
  TPreviewCanvas* Before;
  TPreviewCanvas* After;
};

}  // namespace frontend
