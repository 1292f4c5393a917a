#include "app/patient_info_dialog.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/field_focus.h"
#include "app/user_messages.h"

namespace nivarel::app {
namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

QLineEdit* Edit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QLineEdit* DigitsEdit(const char* name, QWidget* parent) {
  QLineEdit* edit = Edit(name, parent);
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

}  // namespace

CPatientInfo::CPatientInfo(RecordingStore& store, const PatientFile& patients,
                           const Settings& settings, std::function<void()> redrawView,
                           QWidget* parent)
    : QDialog(parent),
      store_(store),
      patients_(patients),
      settings_(settings),
      redrawView_(std::move(redrawView)),
      m_comboGender(new QComboBox(this)),
      m_editId(Edit("edit1005", this)),
      m_editAge(DigitsEdit("edit1008", this)),
      m_editHeight(DigitsEdit("edit1012", this)),
      m_editWeight(DigitsEdit("edit1013", this)) {
  setWindowTitle("Edit patient information");
  const int unitSetup = settings_.Read(kUnitSetup);
  const PatientForm form = FormFromPatient(store_.g_Patient, unitSetup);
  m_nGender = form.nGender;
  m_strId = FromUtf8(form.strId);
  m_nAge = form.nAge;
  m_nHeight = form.nHeight;
  m_nWeight = form.nWeight;
  m_strName = FromUtf8(form.strName);
  m_strPhysician = FromUtf8(form.strPhysician);
  m_strNote1 = FromUtf8(form.strNote1);
  m_strNote2 = FromUtf8(form.strNote2);
  m_strComments = FromUtf8(form.strComments);
  AddControls(unitSetup);
  UpdateData(false);
}

void CPatientInfo::AddControls(int unitSetup) {
  m_comboGender->setObjectName("combo1007");
  m_comboGender->addItem(MessageText(MessageId::kMale));
  m_comboGender->addItem(MessageText(MessageId::kFemale));
  m_editId->setReadOnly(true);
  textFields_ = {{Edit("edit1006", this), &m_strName, kNameLimit},
                 {Edit("edit1014", this), &m_strPhysician, kPhysicianLimit},
                 {Edit("edit1009", this), &m_strNote1, kNoteLimit},
                 {Edit("edit1010", this), &m_strNote2, kNoteLimit},
                 {Edit("edit1011", this), &m_strComments, kCommentLimit}};
  for (QLineEdit* edit : {m_editAge, m_editHeight, m_editWeight}) edit->installEventFilter(this);
  for (const TextField& field : textFields_) field.edit->installEventFilter(this);

  const bool metric = unitSetup != 0;
  auto* heightUnit = new QLabel(metric ? "cm" : "in", this);
  auto* weightUnit = new QLabel(metric ? "kg" : "lb", this);
  heightUnit->setObjectName("static1041");
  weightUnit->setObjectName("static1042");

  auto* save = new QPushButton("Save Info", this);
  auto* remove = new QPushButton("Delete Info", this);
  auto* cancel = new QPushButton("Cancel", this);
  save->setDefault(true);
  connect(save, &QPushButton::clicked, this, &CPatientInfo::accept);
  connect(remove, &QPushButton::clicked, this, &CPatientInfo::OnDeleteInfo);
  connect(cancel, &QPushButton::clicked, this, &CPatientInfo::reject);

  auto* grid = new QGridLayout(this);
  const auto row = [&](int r, int c, const char* label, QWidget* control, int span = 1) {
    grid->addWidget(new QLabel(label, this), r, c);
    grid->addWidget(control, r, c + 1, 1, span);
  };
  row(0, 0, "ID Number", m_editId);
  row(0, 3, "Name", textFields_[0].edit);
  row(1, 0, "Gender", m_comboGender);
  row(1, 3, "Age", m_editAge);
  row(2, 0, "Height", m_editHeight);
  grid->addWidget(heightUnit, 2, 2);
  row(2, 3, "Weight", m_editWeight);
  grid->addWidget(weightUnit, 2, 5);
  row(3, 0, "Physician", textFields_[1].edit, 4);
  row(4, 0, "Note 1", textFields_[2].edit, 4);
  row(5, 0, "Note 2", textFields_[3].edit, 4);
  row(6, 0, "Comments", textFields_[4].edit, 4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {save, remove, cancel}) buttons->addWidget(button);
  grid->addLayout(buttons, 7, 0, 1, 6);
  grid->setColumnMinimumWidth(2, 24);
  grid->setColumnMinimumWidth(5, 24);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
}

PatientForm CPatientInfo::Form() const {
  PatientForm form;
  form.strId = m_strId.toStdString();
  form.nGender = m_nGender;
  form.nAge = m_nAge;
  form.nHeight = m_nHeight;
  form.nWeight = m_nWeight;
  form.strName = m_strName.toStdString();
  form.strPhysician = m_strPhysician.toStdString();
  form.strNote1 = m_strNote1.toStdString();
  form.strNote2 = m_strNote2.toStdString();
  form.strComments = m_strComments.toStdString();
  return form;
}

bool CPatientInfo::UpdateData(bool saveAndValidate) {
  if (!saveAndValidate) {
    m_comboGender->setCurrentIndex(m_nGender == 0 || m_nGender == 1 ? m_nGender : -1);
    m_editId->setText(m_strId);
    m_editAge->setText(QString::number(m_nAge));
    m_editHeight->setText(QString::number(m_nHeight));
    m_editWeight->setText(QString::number(m_nWeight));
    for (const TextField& field : textFields_) field.edit->setText(*field.member);
    return true;
  }
  const auto refuse = [this](QLineEdit* edit, MessageId message) {
    ShowMessage(this, MessageText(message));
    edit->setFocus();
    edit->selectAll();
    return false;
  };
  bool ok = false;
  const unsigned age = m_editAge->text().toUInt(&ok);
  if (!ok) return refuse(m_editAge, MessageId::kEnterPositiveInteger);
  const int height = m_editHeight->text().toInt(&ok);
  if (!ok) return refuse(m_editHeight, MessageId::kEnterInteger);
  const int weight = m_editWeight->text().toInt(&ok);
  if (!ok) return refuse(m_editWeight, MessageId::kEnterInteger);
  m_nGender = m_comboGender->currentIndex();
  m_strId = m_editId->text();
  m_nAge = age;
  m_nHeight = height;
  m_nWeight = weight;
  for (const TextField& field : textFields_) *field.member = field.edit->text();
  return true;
}

bool CPatientInfo::eventFilter(QObject* watched, QEvent* event) {
  // Closing the dialog takes the focus too; that is no leaving of a field.
  if (isVisible() && LeavesField(event)) CheckLeftField(watched);
  return QDialog::eventFilter(watched, event);
}

bool CPatientInfo::CheckLeftField(QObject* field) {
  for (const TextField& text : textFields_) {
    if (text.edit == field) return CheckText(text);
  }
  if (field == m_editAge && !CheckNumber(m_editAge, AgeLimit())) {
    m_nAge = 0;
    return false;
  }
  // The unit system is read at the moment of the test.
  if (field == m_editHeight &&
      !CheckNumber(m_editHeight, HeightLimit(settings_.Read(kUnitSetup)))) {
    m_nHeight = 0;
    return false;
  }
  if (field == m_editWeight &&
      !CheckNumber(m_editWeight, WeightLimit(settings_.Read(kUnitSetup)))) {
    m_nWeight = 0;
    return false;
  }
  return true;
}

bool CPatientInfo::CheckText(const TextField& field) {
  // The record stores UTF-8 bytes: a text that would be cut there is cut here, with the message.
  const std::string text = field.edit->text().toStdString();
  const std::string_view fits = FitText(text, field.limit);
  if (fits.size() == text.size()) return true;
  *field.member = QString::fromUtf8(fits.data(), static_cast<qsizetype>(fits.size()));
  field.edit->setText(*field.member);
  ShowMessage(this, QString::fromStdString(LengthMessage(field.limit.characters)));
  return false;
}

bool CPatientInfo::CheckNumber(QLineEdit* edit, const NumberLimit& limit) {
  if (WithinLimit(edit->text().toStdString(), limit)) return true;
  edit->setText("0");
  ShowMessage(this, QString::fromStdString(RangeMessage(limit)));
  return false;
}

// "Save Info", also reached with Enter from any field. Enter does not move the focus, so the
// field being typed in gets its check first; a field that had to be corrected keeps the dialog
// open for the user to see the correction.
void CPatientInfo::accept() {
  if (QWidget* focused = focusWidget(); focused && !CheckLeftField(focused)) return;
  if (!UpdateData(true)) return;
  QDialog::accept();
}

void CPatientInfo::OnDeleteInfo() {
  if (!AskOkCancel(this, MessageText(MessageId::kConfirmDeletePatient))) return;
  m_strId = m_editId->text();
  store_.g_Patient = DeletedPatient(Form());
  const int id = store_.g_Patient.nId;
  if (!IsTableId(id)) {
    ShowMessage(this, MessageText(MessageId::kPatientIdInvalidDelete));
    return;
  }
  if (const WriteResult written = patients_.WriteSlot(store_.g_Patient, id); !written) {
    ShowMessage(this, MessageText(Message(MessageId::kCantOpenPatientFile, written.reason())));
    return;
  }
  m_nAge = 0;
  m_nHeight = 0;
  m_nWeight = 0;
  for (const TextField& field : textFields_) field.member->clear();
  m_nGender = m_comboGender->currentIndex();
  UpdateData(false);
  if (redrawView_) redrawView_();
}

void EditPatientInfo(QWidget* parent, RecordingStore& store, const PatientFile& patients,
                     const Settings& settings, const std::function<void()>& redrawView) {
  CPatientInfo dialog(store, patients, settings, redrawView, parent);
  if (dialog.exec() == QDialog::Accepted) {
    store.g_Patient = PatientFromForm(dialog.Form(), settings.Read(kUnitSetup));
    const int id = store.g_Patient.nId;
    if (!IsTableId(id)) {
      ShowMessage(parent, MessageText(MessageId::kPatientIdInvalid));
    } else if (const WriteResult stored = patients.StorePatientSlot(store, id); !stored) {
      ShowMessage(parent, MessageText(Message(MessageId::kCantOpenPatientFile, stored.reason())));
    }
  }
  if (redrawView) redrawView();
}

}  // namespace nivarel::app
