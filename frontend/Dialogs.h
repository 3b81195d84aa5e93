// The window's dialogs and its one message box, behind an interface so that a test can answer
// them; the program uses the Qt ones.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "frontend/Batch.h"

class QWidget;

namespace frontend {

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Several existing files; nothing when the user cancels.
  virtual std::optional<TFileAnswer> OpenFiles(QWidget* parent, const TFileRequest& request) = 0;
  // One existing folder, `start` preselected; nothing when the user cancels.
  virtual std::optional<QString> BrowseFolder(QWidget* parent, const QString& caption,
                                              const QString& start) = 0;
  // A plain message with an OK button; `text` may hold CR LF line breaks.
  virtual void Message(QWidget* parent, const QString& text) = 0;
};

// Qt's own dialogs, each centred on the monitor of its parent window.
class TQtDialogs : public TDialogs {
 public:
  std::optional<TFileAnswer> OpenFiles(QWidget* parent, const TFileRequest& request) override;
  std::optional<QString> BrowseFolder(QWidget* parent, const QString& caption,
                                      const QString& start) override;
  void Message(QWidget* parent, const QString& text) override;
};

}  // namespace frontend
