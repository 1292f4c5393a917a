#include "app/library_actions.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

#include "app/dialog_buttons.h"
#include "app/file_dialogs.h"
#include "app/library_session.h"
#include "app/patient_report.h"
#include "app/progress_dialog.h"
#include "app/reading_window.h"
#include "app/user_messages.h"
#include "store/messages.h"
#include "store/visible_text.h"

namespace nivarel::app {
namespace {

// The patient box's entries besides the library's patients, whose ids are from 1 up.
constexpr qlonglong kNamesInRecordings = -1;
constexpr qlonglong kNewPatient = 0;

// How often the folder window looks at the worker's counts: often enough for a bar that moves
// smoothly, rarely enough to cost the window nothing.
constexpr int kPollMilliseconds = 50;

// The niceness of the threads that read and add a folder's nights.
constexpr int kBackgroundNice = 10;

// The Rebuild Library dialog's least width, in average characters.
constexpr int kRebuildDialogWidthInChars = 80;

QString Plain(std::string_view text) {
  const std::string visible = VisibleText(text);
  return QString::fromUtf8(visible.data(), static_cast<qsizetype>(visible.size()));
}

// The OK button of OkCancelRow.
QPushButton* DefaultButton(QDialog& dialog) {
  for (auto* button : dialog.findChildren<QPushButton*>()) {
    if (button->isDefault()) return button;
  }
  return nullptr;
}

QString PatientName(const NightLibrary& library, std::int64_t id) {
  const auto patient = library.FindPatient(id);
  return patient ? Plain(patient->name) : QString::number(id);
}

// The reading of a night leaves one core to the window where the machine has more than one.
unsigned ReadingJobs() {
  return std::max(1u, std::thread::hardware_concurrency() - 1);
}

QString AddedMessage(const NightLibrary& library, const AddOutcome& added,
                     const std::filesystem::path& file) {
  const QString patient = PatientName(library, added.patientId);
  switch (added.result) {
    case AddResult::kAdded:
      return QString("The night was added to the library, to the patient %1.").arg(patient);
    case AddResult::kAlreadyThere:
      return QString(
                 "This recording is already in the library (patient %1). It was not added "
                 "again.")
          .arg(patient);
    case AddResult::kReFound:
      return QString(
                 "This recording was in the library at another place, which is gone. The "
                 "library now finds it at %1 (patient %2).")
          .arg(Plain(file.string()), patient);
    case AddResult::kReRead:
      return QString("The library's figures of this night were read again (patient %1).")
          .arg(patient);
    case AddResult::kFailed:
      break;
  }
  return QString("The night could not be added to the library: %1.").arg(Plain(added.message));
}

}  // namespace

NightLibrary* OpenLibraryOrSay(QWidget* parent, LibrarySession& session) {
  std::string error;
  NightLibrary* library = session.Open(error);
  if (!library) {
    ShowMessage(parent, Plain(error) + "\n\n" + RebuildLibraryHint());
  }
  return library;
}

CPatientChoiceDialog::CPatientChoiceDialog(QWidget* parent, const QString& caption,
                                           const std::vector<Patient>& patients, Offers offers,
                                           const std::string& proposedName)
    : QDialog(parent), patientBox_(new QComboBox(this)), newName_(new QLineEdit(this)) {
  setWindowTitle(caption);
  if (offers.namesInRecordings) {
    patientBox_->addItem("The patient each recording names", kNamesInRecordings);
  }
  for (const Patient& patient : patients) {
    patientBox_->addItem(QString("%1 (patient %2)").arg(Plain(patient.name)).arg(patient.id),
                         qlonglong{patient.id});
  }
  if (offers.newPatient) patientBox_->addItem("New patient...", kNewPatient);
  newName_->setPlaceholderText("Name of the new patient");
  const auto same = std::find_if(patients.begin(), patients.end(), [&](const Patient& patient) {
    return !proposedName.empty() && patient.name == proposedName;
  });
  if (same != patients.end()) {
    patientBox_->setCurrentIndex(patientBox_->findData(qlonglong{same->id}));
  } else if (!proposedName.empty() && offers.newPatient) {
    patientBox_->setCurrentIndex(patientBox_->findData(kNewPatient));
    newName_->setText(Plain(proposedName));
  } else if (offers.newPatient && !offers.namesInRecordings) {
    // A night filed under the first patient by a quick OK would be under the wrong one.
    patientBox_->setCurrentIndex(patientBox_->findData(kNewPatient));
  }
  auto* form = new QFormLayout;
  form->addRow("&Patient:", patientBox_);
  form->addRow("&New patient:", newName_);
  form->setRowVisible(newName_, offers.newPatient);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(*this));
  ok_ = DefaultButton(*this);
  connect(patientBox_, &QComboBox::currentIndexChanged, this,
          &CPatientChoiceDialog::OnPatientChosen);
  connect(newName_, &QLineEdit::textChanged, this, &CPatientChoiceDialog::OnPatientChosen);
  OnPatientChosen();
}

// A new patient needs a name; the name field serves only a new patient.
void CPatientChoiceDialog::OnPatientChosen() {
  const bool newPatient = patientBox_->currentData().toLongLong() == kNewPatient;
  newName_->setEnabled(newPatient);
  if (ok_) {
    ok_->setEnabled(patientBox_->count() > 0 &&
                    (!newPatient || !newName_->text().trimmed().isEmpty()));
  }
}

PatientChoice CPatientChoiceDialog::choice() const {
  PatientChoice choice;
  const qlonglong chosen = patientBox_->currentData().toLongLong();
  if (chosen == kNewPatient) {
    choice.newName = newName_->text().trimmed().toStdString();
  } else if (chosen == kNamesInRecordings) {
    choice.nameless = kNamelessPatient;
  } else {
    choice.id = chosen;
  }
  return choice;
}

std::optional<AddResult> AddNightToPatient(QWidget* parent, LibrarySession& session,
                                           const std::filesystem::path& file,
                                           const PatientFile& patients) {
  NightLibrary* library = OpenLibraryOrSay(parent, session);
  if (!library) return std::nullopt;
  using Summary = std::variant<NightSummary, std::string>;
  const std::optional<Summary> summary = ReadWhileResponsive<Summary>(
      parent, ReadingText(FromPath(file.filename())),
      [&file, &patients, userData = UserDataFolder()](const std::atomic<bool>& stop) -> Summary {
        try {
          return SummariseNight(file, patients, userData, &stop);
        } catch (const std::exception&) {
          return std::string(DefaultMessageText(MessageId::kCantOpenFile));
        }
      });
  if (!summary) return std::nullopt;
  const Summary& read = *summary;
  if (const auto* why = std::get_if<std::string>(&read)) {
    ShowMessage(parent, QString("The night could not be read: %1.").arg(Plain(*why)));
    return std::nullopt;
  }
  const NightSummary& night = std::get<NightSummary>(read);
  // The same bytes with the same edits: nothing to ask, nothing to add.
  if (const auto known = library->NightWithContent(night.contentHash);
      known && known->editsHash == night.editsHash && std::filesystem::exists(known->path)) {
    ShowMessage(
        parent,
        AddedMessage(*library, {AddResult::kAlreadyThere, known->id, known->patientId, {}}, file),
        MessageIcon::kInformation);
    return AddResult::kAlreadyThere;
  }
  CPatientChoiceDialog dialog(parent, "Add to Patient", library->Patients(), {}, night.patientName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  PatientChoice choice = dialog.choice();
  const AddOutcome added = library->AddNight(
      [&](std::string& why) { return PatientFor(*library, choice, night, why); }, file, night);
  const bool failed = added.result == AddResult::kFailed;
  ShowMessage(parent, AddedMessage(*library, added, file),
              failed ? MessageIcon::kWarning : MessageIcon::kInformation);
  return added.result;
}

CAddFolderWindow::CAddFolderWindow(QWidget* parent, const QString& caption,
                                   std::filesystem::path libraryPath,
                                   std::vector<std::filesystem::path> folders, PatientChoice choice,
                                   const PatientFile& patients)
    : QDialog(parent),
      status_(new QLabel("Looking for recordings...", this)),
      bar_(new QProgressBar(this)),
      reasons_(new QPlainTextEdit(this)),
      button_(new QPushButton("Cancel", this)),
      poll_(new QTimer(this)) {
  setWindowTitle(caption);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  bar_->setRange(0, 0);
  bar_->setMinimumWidth(480);
  reasons_->setReadOnly(true);
  // Room for a few paths and reasons; a long one wraps, so every reason is read whole without
  // scrolling sideways. The window can be made larger.
  reasons_->setMinimumSize(560, 8 * reasons_->fontMetrics().lineSpacing());
  reasons_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  reasons_->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addWidget(reasons_);
  layout->addLayout(buttons);
  connect(button_, &QPushButton::clicked, this, [this] { joined_ ? accept() : Cancel(); });
  connect(poll_, &QTimer::timeout, this, &CAddFolderWindow::Poll);
  poll_->start(kPollMilliseconds);
  worker_ = std::thread([this, libraryPath = std::move(libraryPath), folders = std::move(folders),
                         choice = std::move(choice), patients, userData = UserDataFolder()] {
    // The window comes first: this thread and the readers it starts (which inherit it) yield
    // the processor to the user-interface thread.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
    // A connection of the worker's own: SQLite connections are not shared between threads.
    auto library = NightLibrary::Open(libraryPath, openError_);
    if (library) {
      const RecordingFiles found = FindRecordingFiles(folders);
      total_ = found.files.size() + found.unreadable.size();
      handled_ = found.unreadable.size();
      tally_ = AddRecordings(
          *library, found, choice, {patients, userData}, ReadingJobs(),
          [this](const std::filesystem::path&, const AddOutcome&) { ++handled_; }, &stop_);
    }
    workDone_ = true;
  });
}

CAddFolderWindow::~CAddFolderWindow() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void CAddFolderWindow::Cancel() {
  stop_ = true;
  button_->setEnabled(false);
  status_->setText("Cancelling: the recordings being read are still added...");
}

void CAddFolderWindow::reject() {
  if (joined_) {
    QDialog::reject();
  } else {
    Cancel();
  }
}

void CAddFolderWindow::Poll() {
  if (workDone_) {
    worker_.join();
    joined_ = true;
    poll_->stop();
    ShowOutcome();
    emit done();
    return;
  }
  const std::size_t total = total_;
  if (total == 0) return;
  bar_->setRange(0, static_cast<int>(std::min<std::size_t>(total, INT32_MAX)));
  bar_->setValue(static_cast<int>(std::min<std::size_t>(handled_, INT32_MAX)));
  if (!stop_) status_->setText(QString("Adding recordings: %1 of %2").arg(handled_).arg(total));
}

void CAddFolderWindow::ShowOutcome() {
  button_->setText("Close");
  button_->setEnabled(true);
  bar_->setRange(0, 1);
  bar_->setValue(1);
  if (!openError_.empty()) {
    status_->setText(Plain(openError_));
    return;
  }
  status_->setText(AddTallyText(tally_));
  if (tally_.notAdded.empty()) return;
  QStringList lines;
  for (const UnreadableFile& file : tally_.notAdded) {
    lines << Plain(file.path.string()) + ": " + Plain(file.reason);
  }
  reasons_->setPlainText(lines.join('\n'));
  reasons_->show();
}

QString AddTallyText(const AddTally& tally) {
  const std::size_t count =
      tally.added + tally.alreadyThere + tally.reFound + tally.reRead + tally.notAdded.size();
  if (count == 0 && !tally.cancelled) return "No recordings were found.";
  QStringList parts{QString("%1 added").arg(tally.added),
                    QString("%1 already in the library").arg(tally.alreadyThere)};
  if (tally.reFound > 0) parts << QString("%1 found again at a new place").arg(tally.reFound);
  if (tally.reRead > 0) parts << QString("%1 read again").arg(tally.reRead);
  QString notAdded = QString("%1 could not be added").arg(tally.notAdded.size());
  if (!tally.notAdded.empty()) notAdded += " (the reasons are below)";
  parts << notAdded;
  const QString counts = parts.join(", ") + ".";
  return tally.cancelled ? "Cancelled. " + counts : counts;
}

bool ExportPatientReport(QWidget* parent, LibrarySession& session) {
  NightLibrary* library = OpenLibraryOrSay(parent, session);
  if (!library) return false;
  const std::vector<Patient> patients = library->Patients();
  if (patients.empty()) {
    ShowMessage(parent,
                "The library holds no patient yet. File \u25b8 Add to Patient... adds the "
                "night on display.");
    return false;
  }
  CPatientChoiceDialog dialog(parent, "Export Patient Report", patients, {.newPatient = false});
  if (dialog.exec() != QDialog::Accepted) return false;
  const auto report = LoadPatientReport(*library, *dialog.choice().id);
  const auto chosen = AskSaveFile(parent, "PatientReport.pdf", {{"PDF file(*.pdf)", "pdf"}});
  if (!report || !chosen) return false;
  WriteResult written = WriteResult::Success();
  RunWithProgress(parent,
                  [&](const ProgressReport&) { written = WritePatientReport(*report, *chosen); });
  if (!written) {
    ShowMessage(parent, MessageText(Message(MessageId::kCantCreateFile, written.reason())));
  }
  return written.ok();
}

CRebuildDialog::CRebuildDialog(QWidget* parent)
    : QDialog(parent),
      list_(new QPlainTextEdit(this)),
      add_(new QPushButton("&Add Folder...", this)) {
  setWindowTitle("Rebuild Library");
  auto* intro = new QLabel(
      "The library is set aside and built again from the recordings in these folders and their "
      "subfolders. Dates of birth, record numbers and notes are kept only in the library and are "
      "not rebuilt.",
      this);
  intro->setWordWrap(true);
  list_->setReadOnly(true);
  list_->setLineWrapMode(QPlainTextEdit::NoWrap);
  list_->setPlaceholderText("No folder yet: Add Folder... chooses one.");
  // Wide enough for the explanation in a few lines and a folder's path on one.
  setMinimumWidth(kRebuildDialogWidthInChars * fontMetrics().averageCharWidth());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(list_);
  auto* addRow = new QHBoxLayout;
  addRow->addWidget(add_);
  addRow->addStretch();
  layout->addLayout(addRow);
  layout->addLayout(OkCancelRow(*this));
  ok_ = DefaultButton(*this);
  if (ok_) {
    ok_->setText("&Rebuild");
    ok_->setEnabled(false);
  }
  connect(add_, &QPushButton::clicked, this, [this] {
    if (const auto folder = AskFolder(this, "Folder of recordings")) AddFolder(*folder);
  });
}

void CRebuildDialog::AddFolder(const std::filesystem::path& folder) {
  if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
  folders_.push_back(folder);
  list_->appendPlainText(Plain(folder.string()));
  if (ok_) ok_->setEnabled(true);
}

bool SetLibraryAsideOrSay(QWidget* parent, LibrarySession& session) {
  session.Close();
  if (SetLibraryAside(session.path())) return true;
  ShowMessage(
      parent,
      QString("The library %1 could not be set aside.").arg(Plain(session.path().string())));
  return false;
}

}  // namespace nivarel::app
