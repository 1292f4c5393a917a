/*
 * A modal form for the report's patient details: three single-line fields and a multi-line
 * interpretation, filled from a ReportDetails and read back by Details once the dialog is
 * accepted. EditReportDetails runs it, returns nothing on Cancel, and otherwise adds a stamp taken
 * at the moment of acceptance.
 */
#include "app/report_details_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace nivarel::app {
namespace {

constexpr int kInterpretationColumns = 72;
constexpr int kInterpretationLines = 10;

QLineEdit* TextField(QWidget* parent, const char* name, const std::string& text) {
  auto* field = new QLineEdit(QString::fromStdString(text), parent);
  // Each field carries an object name, so it can be looked up with findChild.
  field->setObjectName(name);
  return field;
}

}  // namespace

ReportDetailsDialog::ReportDetailsDialog(const ReportDetails& details, QWidget* parent)
    : QDialog(parent),
      dateOfBirth_(TextField(this, "dateOfBirth", details.dateOfBirth)),
      recordNumber_(TextField(this, "recordNumber", details.recordNumber)),
      reviewer_(TextField(this, "reviewer", details.reviewer)),
      interpretation_(new QPlainTextEdit(this)) {
  setWindowTitle("Report details");
  interpretation_->setObjectName("interpretation");
  interpretation_->setPlainText(QString::fromStdString(details.interpretation));
  // Tab goes on to the buttons, as in every other field: an interpretation holds no tabs.
  interpretation_->setTabChangesFocus(true);
  // Room for a few sentences as wide as the report's box prints them.
  const QFontMetrics metrics = interpretation_->fontMetrics();
  // For example, an average character width of 7 pixels and a line spacing of 16 give at least 504
  // by 160 pixels.
  interpretation_->setMinimumSize(metrics.averageCharWidth() * kInterpretationColumns,
                                  metrics.lineSpacing() * kInterpretationLines);
  auto* form = new QFormLayout;
  form->addRow("&Date of birth:", dateOfBirth_);
  form->addRow("&Record number:", recordNumber_);
  form->addRow("Re&viewed by:", reviewer_);
  form->addRow("&Interpretation:", interpretation_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

ReportDetails ReportDetailsDialog::Details() const {
  ReportDetails details;
  // Surrounding spaces are dropped from the one-line fields, so " 12345 " is kept as "12345"; the
  // interpretation is kept exactly as typed, line breaks included.
  details.dateOfBirth = dateOfBirth_->text().trimmed().toStdString();
  details.recordNumber = recordNumber_->text().trimmed().toStdString();
  details.reviewer = reviewer_->text().trimmed().toStdString();
  details.interpretation = interpretation_->toPlainText().toStdString();
  return details;
}

std::optional<ReportDetails> EditReportDetails(QWidget* parent, const ReportDetails& details) {
  ReportDetailsDialog dialog(details, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  ReportDetails edited = dialog.Details();
  // The stamp is set only here, on acceptance; Details itself leaves it as a default ReportDetails
  // has it.
  edited.stamp = StampNow();
  return edited;
}

}  // namespace nivarel::app
