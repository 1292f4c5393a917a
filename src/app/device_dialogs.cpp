#include "app/device_dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTime>
#include <QVBoxLayout>

#include "app/user_messages.h"
#include "device/frames.h"

namespace nivarel::app {
namespace {

constexpr int kPleaseInputNum = 214;
constexpr int kPleaseInputLegalValue = 215;
constexpr int IDC_EDIT_HOUR = 1048;
constexpr int IDC_EDIT_MINUTE = 1049;
constexpr int IDC_EDIT_SECOND = 1050;

const char* TimeFieldText(int number) {
  return number == kPleaseInputNum ? "Please input a Num !" : "Please input a legal value !";
}

// A leading decimal number, 0 if none.
int LeadingNumber(const QString& text) {
  int value = 0;
  for (QChar c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c.unicode() - '0');
    if (value > 100000) break;
  }
  return value;
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

}  // namespace

int TimeFieldProblem(const QString& text, int limit) {
  for (QChar c : text) {
    if (c < '0' || c > '9') return kPleaseInputNum;
  }
  if (!text.isEmpty() && LeadingNumber(text) >= limit) return kPleaseInputLegalValue;
  return 0;
}

CDateAndTimeDlg::CDateAndTimeDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Set Date And Time");
  auto* layout = new QVBoxLayout(this);
  auto* dateGroup = new QGroupBox("Date");
  auto* dateLayout = new QVBoxLayout(dateGroup);
  m_datePicker = new QDateEdit(QDate::currentDate());
  // Only the years the device's clock holds: a later year would come back as another one.
  m_datePicker->setDateRange(QDate(kFirstClockYear, 1, 1), QDate(kLastClockYear, 12, 31));
  m_datePicker->setCalendarPopup(true);
  dateLayout->addWidget(m_datePicker);
  layout->addWidget(dateGroup);
  auto* timeGroup = new QGroupBox("Time");
  auto* form = new QFormLayout(timeGroup);
  const QTime now = QTime::currentTime();
  const auto field = [&](int id, const char* label, int value, int limit) {
    auto* edit = new QLineEdit(QString::number(value));
    edit->setObjectName(QString::number(id));
    connect(edit, &QLineEdit::textEdited, this, [this, edit, limit] { CheckField(edit, limit); });
    edit->installEventFilter(this);
    form->addRow(label, edit);
    return edit;
  };
  m_editHour = field(IDC_EDIT_HOUR, "Hour:", now.hour(), 24);
  m_editMinute = field(IDC_EDIT_MINUTE, "Minute:", now.minute(), 60);
  m_editSecond = field(IDC_EDIT_SECOND, "Second:", now.second(), 60);
  layout->addWidget(timeGroup);
  layout->addWidget(OkCancel(this));
}

QLineEdit* CDateAndTimeDlg::edit(int id) const {
  return findChild<QLineEdit*>(QString::number(id));
}

void CDateAndTimeDlg::CheckField(QLineEdit* field, int limit) {
  const int problem = TimeFieldProblem(field->text(), limit);
  if (problem == 0) return;
  ShowMessage(this, StringText(problem, TimeFieldText(problem)));
  field->setText("0");
}

bool CDateAndTimeDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (field && event->type() == QEvent::FocusOut && field->text().isEmpty()) {
    ShowMessage(this, StringText(kPleaseInputNum, TimeFieldText(kPleaseInputNum)));
    field->setText("0");
  }
  return QDialog::eventFilter(watched, event);
}

std::uint32_t CDateAndTimeDlg::ClockWord() const {
  const QDate date = m_datePicker->date();
  ClockTime time;
  time.year = date.year();
  time.month = date.month();
  time.day = date.day();
  time.hour = LeadingNumber(m_editHour->text());
  time.minute = LeadingNumber(m_editMinute->text());
  time.second = LeadingNumber(m_editSecond->text());
  return nivarel::ClockWord(time);
}

CDelDataDlg::CDelDataDlg(const RecordingStore& store, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Delete Data");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_comboId = new QComboBox;
  m_comboId->addItem("All");
  for (int id = 1; id <= kIdCount; ++id) {
    if (store.g_nIdSampleCount[static_cast<std::size_t>(id - 1)] > 0) {
      m_comboId->addItem(QString::number(id));
    }
  }
  m_comboType = new QComboBox;
  m_comboType->addItems({"All", "SpO2&Pr"});
  form->addRow("ID :", m_comboId);
  form->addRow("Data Type :", m_comboType);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this));
  connect(m_comboId, &QComboBox::currentIndexChanged, this, &CDelDataDlg::OnIdChange);
  connect(m_comboType, &QComboBox::currentIndexChanged, this, &CDelDataDlg::OnTypeChange);
}

void CDelDataDlg::OnIdChange() {
  if (m_comboId->currentIndex() != 0) {
    m_strId = m_comboId->currentText();
    return;
  }
  // Every ID means every data type.
  m_comboType->setCurrentIndex(0);
  m_strId = "All";
  m_nDataType = 0;
}

void CDelDataDlg::OnTypeChange() {
  if (m_comboId->currentIndex() == 0) {
    if (m_comboType->currentIndex() != 0) m_comboType->setCurrentIndex(0);
    m_nDataType = 0;
    return;
  }
  m_nDataType = m_comboType->currentIndex();
}

int CDelDataDlg::Id() const {
  return LeadingNumber(m_strId);
}

}  // namespace nivarel::app
