// The window Dotsweep: where converted drawings go, which points go, the window's style, and
// the batch that hands each drawing to the worker DotsweepSub.
#pragma once

#include <QGroupBox>
#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "frontend/Batch.h"
#include "frontend/Dialogs.h"
#include "frontend/Func_.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace frontend {

// A group box of radio items with an item index, −1 when no item is selected.
class TRadioGroup : public QGroupBox {
 public:
  TRadioGroup(const QStringList& items, QWidget* parent);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;

 private:
  QButtonGroup* buttons_;
};

// The window draws the controls and forwards its events; what it decides is TFrontEnd's, and
// it serves that core as its host.
class TForm1 : public QMainWindow, private TFrontEndHost, public TFrontEnd {
  Q_OBJECT

 public:
  // `programPath` is the window's own program file: the settings file, the worker and the
  // caller name all follow from it. `args` are the paths given on the command line.
  TForm1(std::string programPath, std::vector<std::string> args, TDialogs& dialogs);
  ~TForm1() override;

  // Controls, named as in the window's layout.
  QGroupBox* GroupBox1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QRadioButton* RadioButton5;
  QLabel* LabelPreFolder;
  QFrame* Panel1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label1;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QLabel* Label7;
  QComboBox* ComboBox1;
  QLabel* Label8;
  TRadioGroup* RadioGroup1;
  TRadioGroup* RadioGroup2;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QWidget* TabSheet2;
  QListWidget* ListBox1;
  QStatusBar* StatusBar1;

  void FormCreate();
  void FormShow();

  void ComboBox1Select(int index);
  void BrowseForFolder1Accept(const QString& folder);
  void BrowseForFolder2Accept(const QString& folder);
  QString BrowseForFolder1Start() const;
  QString BrowseForFolder2Start() const;
  // What a drop delivers once the drop itself has finished.
  void WMDropFiles(const QStringList& paths);

  bool EscapeHeld() const override { return escape_->Held(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // TFrontEndHost.
  settings::TDotsweepSettings Choices() const override;
  void ShowChoices(const settings::TDotsweepSettings& s) override;
  void EnableFolderField(bool enabled) override;
  std::string KnownFolder(TKnownFolder which) const override;
  std::string DecimalPoint() const override;
  void WaitForWorker(platform::Process& worker) override;
  std::optional<TFileAnswer> OpenFiles(const TFileRequest& request) override;
  std::optional<std::string> BrowseFolder(const std::string& caption,
                                          const std::string& start) override;
  void Message(const std::string& text) override;
  void ClearLog() override;
  void AppendLog(const std::string& line) override;
  void ShowLog() override;
  void CloseWindow() override;

  void BuildControls();
  void SetRadio(QRadioButton* button, bool checked);

  std::vector<std::string> args_;
  TDialogs& dialogs_;
  TEscapeKey* escape_;
};

}  // namespace frontend
