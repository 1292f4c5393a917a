#pragma once

#include <QDialog>

namespace nivarel::app {

// The About box: the program's picture, its version and date, and OK.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace nivarel::app
