#pragma once

#include <QDialog>
#include <optional>

#include "store/night_edits.h"

class QLineEdit;
class QPlainTextEdit;

namespace nivarel::app {

// "Report details": what the night report prints beside the recording — the patient's date of
// birth and record number, the reviewer and the interpretation the reviewer writes.
class ReportDetailsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ReportDetailsDialog(const ReportDetails& details, QWidget* parent = nullptr);

  // The texts as edited, not yet stamped.
  ReportDetails Details() const;

 private:
  QLineEdit* dateOfBirth_;
  QLineEdit* recordNumber_;
  QLineEdit* reviewer_;
  QPlainTextEdit* interpretation_;
};

// The "Report details..." command's dialog: on OK the edited details, stamped now; nothing on
// Cancel.
std::optional<ReportDetails> EditReportDetails(QWidget* parent, const ReportDetails& details);

}  // namespace nivarel::app
