#pragma once

#include <QDialog>
#include <QString>

#include "store/recording_store.h"

class QLineEdit;

namespace nivarel::app {

// "Modify Title": the report title printed at the top of every report. A text of more than 60
// characters is refused as it is typed: the field is emptied.
class CModifyTitle : public QDialog {
  Q_OBJECT

 public:
  explicit CModifyTitle(const QString& title, QWidget* parent = nullptr);

  QString m_strTitle;

  void accept() override;

 private:
  void OnTitleChanged();

  QLineEdit* m_editTitle;
};

// The "Patient Title" command's dialog: on OK the edited title becomes the report title (true).
// The caller redraws the view whatever the result.
bool EditReportTitle(QWidget* parent, RecordingStore& store);

}  // namespace nivarel::app
