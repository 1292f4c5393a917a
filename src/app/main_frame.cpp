#include "app/main_frame.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QToolBar>

#include "analysis/statistics.h"
#include "app/about_dialog.h"
#include "app/analysis_setup_dialog.h"
#include "app/app_pictures.h"
#include "app/file_dialogs.h"
#include "app/modify_title_dialog.h"
#include "app/night_compare_view.h"
#include "app/night_report.h"
#include "app/nights_view.h"
#include "app/other_id_dialog.h"
#include "app/patient_info_dialog.h"
#include "app/progress_dialog.h"
#include "app/reading_window.h"
#include "app/report_details_dialog.h"
#include "app/review_view.h"
#include "app/table_view.h"
#include "app/trend_view.h"
#include "app/user_messages.h"
#include "formats/event_report.h"
#include "formats/file_formats.h"
#include "formats/recording_files.h"
#include "formats/save_data.h"
#include "store/saved_data.h"
#include "store/text_encoding.h"
#include "store/visible_text.h"

namespace nivarel::app {
namespace {

// Status-bar prompt and tooltip of a command: the two halves of its string.
struct CommandText {
  CommandId id;
  const char* text;
};

constexpr CommandText kCommandTexts[] = {
    {ID_FILE_NEW, "New data capture\nNew data capture"},
    {ID_FIND_BLUETOOTH, "Find bluetooth radio\nFind bluetooth radio"},
    {ID_OPEN_OTHER_ID, "Open other ID data\nOpen other ID data"},
    {ID_SAVE_DATA, "Save Data\nSave Data"},
    {ID_OPEN_SAVED_DATA, "Open Saved File\nOpen"},
    {ID_FILE_PRINT_PREVIEW, "print\nPrint preview"},
    {ID_EXPORT_NIGHT_REPORT,
     "The overnight oximetry summary and every page of the night as one PDF\nExport night report"},
    {ID_ADD_TO_PATIENT,
     "Add the night on display to a patient's nights in the library\nAdd to patient"},
    {ID_ADD_FOLDER,
     "Add every recording in a folder and its subfolders to the library\nAdd folder"},
    {ID_EXPORT_PATIENT_REPORT,
     "A patient's nights from the library as one PDF\nExport patient report"},
    {ID_REBUILD_LIBRARY,
     "Build the library again from the recordings in folders you choose\nRebuild library"},
    {ID_FILE_PRINT, "Print\nPrint"},
    {ID_APP_EXIT, "Exit\nExit"},
    {ID_PATIENT_INFO, "Edit patient information\npatient info"},
    {ID_PATIENT_TITLE, "Edit patient title \npatient title"},
    {ID_REPORT_DETAILS,
     "Date of birth, record number, reviewer and interpretation for the night report\nReport "
     "details"},
    {ID_MODE_TREND, "Trend\nTrend"},
    {ID_MODE_TABLE, "Table\nTable"},
    {ID_MODE_REVIEW, "Review the night: zoom, overview, event list\nReview"},
    {ID_MODE_NIGHTS, "A patient's nights from the library: table, chart and Compare\nNights"},
    {ID_ROLL_STEP, "Roll Step\nRoll Step"},
    {ID_APP_ABOUT, "About\nAbout"},
    {ID_PAGE_UP, "PageUp\nPageUp"},
    {ID_PAGE_DOWN, "PageDown\nPageDown"},
};

constexpr int kTitleString = 128;
constexpr int kReadyString = 57345;
constexpr int kPageIndicatorString = 59140;

QString Utf8OrLatin1(std::string_view held) {
  return QString::fromStdString(TextAsUtf8(held));
}

// Workbooks take long enough to want the progress window; the other files are written at once.
bool IsWorkbook(const FileFormat* format) {
  return format && (format->extension == "xls" || format->extension == "xlsx");
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What Open reads off the user-interface thread: the night and the edits kept with it.
struct OpenedFile {
  std::variant<ReadNight, OpenFault> night;
  NightEditSession edits;
};

OpenedFile ReadOpenedFile(const std::filesystem::path& path,
                          const std::filesystem::path& userDataFolder,
                          const std::atomic<bool>& stop) {
  OpenedFile opened;
  try {
    opened.night = ReadRecordingFile(path, &stop);
    if (std::holds_alternative<ReadNight>(opened.night)) {
      opened.edits = NightEditSession::Open(path, userDataFolder, &stop);
    }
  } catch (const std::exception&) {
    // A night larger than the memory left is a file that cannot be opened, like any other.
    opened.night = OpenFault{};
  }
  return opened;
}

QString FaultText(const OpenFault& fault) {
  return fault.text.empty() ? MessageText(fault.message) : FromUtf8(fault.text);
}

// What Compare reads off the user-interface thread: the two nights, and the earlier one as Open
// reads it, to be shown in Review once the comparison is left (so it is read once).
struct ComparedReads {
  std::array<views::ComparedNight, 2> nights;
  OpenedFile earlier;
  QString error;  // why a night could not be read; empty when both were
};

ComparedReads ReadComparedNights(const std::vector<NightEntry>& chosen,
                                 const std::filesystem::path& userDataFolder,
                                 const std::atomic<bool>& stop) {
  ComparedReads read;
  try {
    for (std::size_t i = 0; i < read.nights.size(); ++i) {
      OpenedFile opened = ReadOpenedFile(chosen[i].night.path, userDataFolder, stop);
      if (const auto* fault = std::get_if<OpenFault>(&opened.night)) {
        read.error = FaultText(*fault);
        break;
      }
      // The earlier night keeps its readings for Review; the later one gives them up.
      auto& samples = std::get<ReadNight>(opened.night).samples;
      read.nights[i] =
          ComparedNightOf(chosen[i], i == 0 ? samples : std::move(samples), opened.edits.edits());
      if (i == 0) read.earlier = std::move(opened);
    }
  } catch (const std::exception&) {
    read.error = MessageText(MessageId::kCantOpenFile);
  }
  return read;
}

}  // namespace

CMainFrame::CMainFrame(RecordingStore& store, const Settings& settings, const PatientFile& patients,
                       QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      settings_(settings),
      patients_(patients),
      client_(new CMdiClient(this)) {
  setWindowTitle(StringText(kTitleString, "Nivarel"));
  setWindowIcon(ProgramIcon());
  client_->SetBitmap(BackgroundTile());
  setCentralWidget(client_);
  // Menus, toolbar and part of the page stay usable, and the window still fits an 800 x 500
  // screen (1600 x 1000 at twice the density); a page larger than its area scrolls.
  setMinimumSize(640, 400);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
  // The views read the store and the results: they go before the frame's members do.
  client_->SetView(nullptr);
}

QAction* CMainFrame::AddAction(CommandId id, const QString& caption) {
  auto* action = new QAction(caption, this);
  for (const CommandText& text : kCommandTexts) {
    if (text.id != id) continue;
    const QStringList halves = StringText(id, text.text).split('\n');
    action->setStatusTip(halves.value(0));
    action->setToolTip(halves.value(1, halves.value(0)));
  }
  actions_[id] = action;
  return action;
}

void CMainFrame::CreateActions() {
  // Every command exists once; menus and toolbar share them.
  auto command = [this](CommandId id, const QString& caption, void (CMainFrame::*handler)()) {
    QAction* action = AddAction(id, caption);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  AddAction(ID_FILE_NEW, "NewDataCapture (&N)\tCtrl+N")
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(actions_.at(ID_FILE_NEW), &QAction::triggered, this, &CMainFrame::fileNewRequested);
  // Every menu item has its Alt letter, unique in its menu.
  command(ID_FIND_BLUETOOTH, "Find &bluetooth radio", &CMainFrame::OnFindBluetoothRadio);
  command(ID_OPEN_OTHER_ID, "Open Other &ID Data", &CMainFrame::OnOpenOtherIdData);
  // Ctrl+O and Ctrl+S do what every desktop program does with them: open and save.
  command(ID_SAVE_DATA, "Save Data(&S)...\tCtrl+S", &CMainFrame::OnSaveData)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  command(ID_OPEN_SAVED_DATA, "Open Saved Data(&O)...\tCtrl+O", &CMainFrame::OnOpenSavedData)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  command(ID_EVENT_TIME_REPORT, "Check out the SpO2 &event time...",
          &CMainFrame::OnEventTimeReport);
  command(ID_FILE_CLOSE_RECORDING, "&Close", &CMainFrame::CloseRecording);
  command(ID_FILE_PRINT_PREVIEW, "Print&PreView", &CMainFrame::OnFilePrintPreview);
  command(ID_FILE_PRINT, "P&rint", &CMainFrame::OnFilePrint)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  command(ID_EXPORT_NIGHT_REPORT, "Export Ni&ght Report (PDF)...",
          &CMainFrame::OnExportNightReport);
  command(ID_ADD_TO_PATIENT, "&Add to Patient...", &CMainFrame::OnAddToPatient);
  command(ID_ADD_FOLDER, "Add &Folder to Library...", &CMainFrame::OnAddFolder);
  command(ID_EXPORT_PATIENT_REPORT, "Export Patien&t Report (PDF)...",
          &CMainFrame::OnExportPatientReport);
  command(ID_REBUILD_LIBRARY, "Rebuild &Library...", &CMainFrame::OnRebuildLibrary);
  AddAction(ID_APP_EXIT, "Exit(&X)");
  connect(actions_.at(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
  command(ID_PATIENT_INFO, "Patient &Info", &CMainFrame::OnPatientInfo);
  command(ID_PATIENT_TITLE, "Patient &Title", &CMainFrame::OnPatientTitle);
  command(ID_REPORT_DETAILS, "Report &Details...", &CMainFrame::OnReportDetails);
  command(ID_MODE_TREND, "&Trend", &CMainFrame::ShowTrend);
  command(ID_MODE_TABLE, "T&able", &CMainFrame::ShowTable);
  command(ID_MODE_ANALYSIS, "A&nalysis", &CMainFrame::ShowAnalysis);
  command(ID_MODE_REVIEW, "&Review\tCtrl+R", &CMainFrame::ShowReview)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  command(ID_MODE_NIGHTS, "Ni&ghts", &CMainFrame::ShowNights);
  command(ID_ROLL_STEP, "&Roll Step", &CMainFrame::OnRollStep);
  command(ID_ANALYSIS_SETUP, "&Analysis Setup", &CMainFrame::OnAnalysisSetup);
  command(ID_UNIT_SETUP, "&Unit Setup", &CMainFrame::OnUnitSetup);
  command(ID_APP_ABOUT, "About \t(&A)...", &CMainFrame::OnAbout);
  command(ID_PAGE_UP, QString(), &CMainFrame::OnPageUp);
  command(ID_PAGE_DOWN, QString(), &CMainFrame::OnPageDown);
  for (const auto& [id, action] : actions_) {
    action->setIcon(ToolbarIcon(static_cast<CommandId>(id)));
    action->setIconVisibleInMenu(false);
  }
}

void CMainFrame::CreateMenus() {
  auto add = [this](const QString& title, std::initializer_list<CommandId> ids) {
    QMenu* menu = menuBar()->addMenu(title);
    for (CommandId id : ids) menu->addAction(actions_.at(id));
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    menus_.push_back(menu);
  };
  // The night report stands with the other commands that write a file, the library's commands
  // after them, Exit last.
  add("&File", {ID_FILE_NEW, ID_FIND_BLUETOOTH, ID_OPEN_OTHER_ID, ID_SAVE_DATA, ID_OPEN_SAVED_DATA,
                ID_EVENT_TIME_REPORT, ID_EXPORT_NIGHT_REPORT, ID_FILE_CLOSE_RECORDING,
                ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT, ID_ADD_TO_PATIENT, ID_ADD_FOLDER,
                ID_EXPORT_PATIENT_REPORT, ID_REBUILD_LIBRARY, ID_APP_EXIT});
  add("&Edit", {ID_PATIENT_INFO, ID_PATIENT_TITLE, ID_REPORT_DETAILS});
  add("&Mode", {ID_MODE_TREND, ID_MODE_TABLE, ID_MODE_ANALYSIS, ID_MODE_REVIEW, ID_MODE_NIGHTS});
  add("&Options", {ID_ROLL_STEP, ID_ANALYSIS_SETUP, ID_UNIT_SETUP});
  add("About(&A)", {ID_APP_ABOUT});
}

void CMainFrame::CreateToolBar() {
  QToolBar* bar = addToolBar("Standard");
  bar->setObjectName("Standard");
  bar->setIconSize(QSize(17, 17));
  for (CommandId id : {ID_FILE_NEW, ID_OPEN_SAVED_DATA, ID_FIND_BLUETOOTH, ID_FILE_PRINT}) {
    bar->addAction(actions_.at(id));
  }
  bar->addSeparator();
  for (CommandId id : {ID_PAGE_UP, ID_PAGE_DOWN, ID_MODE_REVIEW, ID_MODE_NIGHTS, ID_APP_ABOUT}) {
    bar->addAction(actions_.at(id));
  }
}

void CMainFrame::CreateStatusBar() {
  // The message pane shows "Ready" until a highlighted command shows its prompt over it.
  readyLabel_ = new QLabel(StringText(kReadyString, "Ready"), this);
  readyLabel_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(readyLabel_, 1);
  // The review names the night here: a title is never taken for rich text.
  pageLabel_ = new QLabel(this);
  pageLabel_->setTextFormat(Qt::PlainText);
  pageLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pageLabel_->setMinimumWidth(pageLabel_->fontMetrics().horizontalAdvance(
      StringText(kPageIndicatorString, "Page:          ")));
  statusBar()->addPermanentWidget(pageLabel_);
  // Which signals of another program's file are shown; the labels are the file's own text.
  signalsLabel_ = new QLabel(this);
  signalsLabel_->setTextFormat(Qt::PlainText);
  signalsLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusBar()->addPermanentWidget(signalsLabel_);
  ShowSignalsRead(false);
  OnPageInfo(0, 0);
}

void CMainFrame::ShowSignalsRead(bool recordingShown) {
  const bool shown = recordingShown && !store_.signalsRead.empty();
  signalsLabel_->setText(shown ? FromUtf8(store_.signalsRead) : QString());
  signalsLabel_->setVisible(shown);
}

void CMainFrame::UpdateCommandStates() {
  const bool data = m_bNoData == 0;
  for (CommandId id : {ID_FILE_CLOSE_RECORDING, ID_PATIENT_INFO, ID_PATIENT_TITLE,
                       ID_REPORT_DETAILS, ID_SAVE_DATA, ID_EVENT_TIME_REPORT}) {
    actions_.at(id)->setEnabled(data);
  }
  actions_.at(ID_EXPORT_NIGHT_REPORT)->setEnabled(data);
  // One batch at a time writes from the viewer; a downloaded night is added once it is saved.
  const bool adding = AddingFolder();
  actions_.at(ID_ADD_TO_PATIENT)->setEnabled(data && !shownFile_.empty() && !adding);
  actions_.at(ID_ADD_FOLDER)->setEnabled(!adding);
  actions_.at(ID_REBUILD_LIBRARY)->setEnabled(!adding);
  // While a file is read to be shown nothing else may replace the recording on display.
  for (CommandId id : {ID_FILE_NEW, ID_FIND_BLUETOOTH, ID_OPEN_SAVED_DATA}) {
    actions_.at(id)->setEnabled(!opening_);
  }
  actions_.at(ID_OPEN_OTHER_ID)->setEnabled(m_bNoIdList == 0 && !opening_);
  // On the Nights page the recording on display stays reachable in every mode.
  const bool nights = m_nMode == kNightsMode;
  const bool recording = (nights ? recordingMode_ : m_nMode) != kNoMode;
  const bool review = m_nMode == kReviewMode;
  actions_.at(ID_MODE_TREND)
      ->setEnabled(nights ? recording
                          : m_nMode == kTableMode || m_nMode == kAnalysisMode || review);
  actions_.at(ID_MODE_TABLE)
      ->setEnabled(nights ? recording
                          : m_nMode == kTrendMode || m_nMode == kAnalysisMode || review);
  actions_.at(ID_MODE_ANALYSIS)->setEnabled(recording);
  actions_.at(ID_MODE_REVIEW)->setEnabled(recording && (!review || comparing_));
  actions_.at(ID_MODE_NIGHTS)->setEnabled(!nights);
  // Page, roll and print commands belong to the recording's own views.
  const bool view = activeView() != nullptr && !nights && !comparing_;
  for (CommandId id :
       {ID_PAGE_UP, ID_PAGE_DOWN, ID_ROLL_STEP, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
    actions_.at(id)->setEnabled(view);
  }
  UpdateTitle();
}

void CMainFrame::UpdateTitle() {
  if (m_nMode == kReviewMode) return;  // the review names its span there (OnSpanInfo)
  const QString program = StringText(kTitleString, "Nivarel");
  if (m_nMode == kNightsMode) {
    setWindowTitle("Nights \u2014 " + program);
    return;
  }
  if (m_nMode == kNoMode || m_bNoData != 0) {
    setWindowTitle(program);
    return;
  }
  const std::string& name = ProposedSaveName(store_);
  QStringList parts{QString::fromStdString(VisibleText(TextAsUtf8(name))).trimmed()};
  if (!shownFile_.empty()) {
    parts << QString::fromStdString(VisibleText(shownFile_.filename().string()));
  }
  parts << program;
  setWindowTitle(parts.join(QString::fromUtf8(" \u2014 ")));
}

void CMainFrame::OnPageInfo(int page, int pageCount) {
  pageLabel_->setText(pageCount > 0 ? QString("Page:%1/%2").arg(page + 1).arg(pageCount)
                                    : QString("Page:"));
}

// Closes the view on display and opens the one of `mode` on the store's recording.
void CMainFrame::ShowView(int mode) {
  client_->SetView(nullptr);
  setWindowTitle(StringText(kTitleString, "Nivarel"));
  store_.g_nViewPage = 0;
  comparing_ = false;
  if (mode != kNightsMode) recordingMode_ = mode;
  QWidget* view = nullptr;
  if (mode == kNightsMode) {
    auto* nights = new CNightsView(library_);
    // Queued: either replaces the page that sends it.
    connect(
        nights, &CNightsView::openNight, this,
        [this](const QString& path) { OpenLibraryNight(path.toStdString()); },
        Qt::QueuedConnection);
    connect(nights, &CNightsView::compareRequested, this, &CMainFrame::CompareSelectedNights,
            Qt::QueuedConnection);
    view = nights;
  } else if (mode == kTrendMode) {
    auto* trend = new COximTrendView(store_, settings_);
    connect(trend, &COximTrendView::pageInfo, this, &CMainFrame::OnPageInfo);
    view = trend;
  } else if (mode == kReviewMode) {
    auto* review = new CReviewView(store_, settings_, shownFile_.filename().string());
    review->SetNightEdits(nightEdits_);
    connect(review, &CReviewView::spanInfo, this, &CMainFrame::OnSpanInfo);
    view = review;
  } else {
    auto* table = new COximTableView(store_, settings_, m_nMode, results_);
    connect(table, &COximTableView::pageInfo, this, &CMainFrame::OnPageInfo);
    view = table;
  }
  m_nMode = mode;
  client_->SetView(view);
  if (isVisible()) setWindowState(windowState() | Qt::WindowMaximized);
  store_.g_nViewPage = 0;
  OnPageInfo(0, 0);
  if (auto* review = qobject_cast<CReviewView*>(view)) {
    OnSpanInfo(review->spanText());
    review->canvas()->setFocus();
  }
  UpdateCommandStates();
}

void CMainFrame::ShowTrend() {
  ShowView(kTrendMode);
}

void CMainFrame::ShowReview() {
  ShowView(kReviewMode);
}

void CMainFrame::ShowNights() {
  ShowView(kNightsMode);
}

bool CMainFrame::OpenLibraryNight(const std::filesystem::path& path) {
  if (opening_ || !MayReplaceRecordingOnDisplay() || !OpenSavedFile(path)) return false;
  ShowReview();
  return true;
}

bool CMainFrame::CompareSelectedNights() {
  const QPointer<CNightsView> page = qobject_cast<CNightsView*>(activeView());
  const std::vector<NightEntry> chosen = page ? page->NightsToCompare() : std::vector<NightEntry>{};
  if (opening_ || chosen.size() != 2) return false;
  page->ShowReading(true);
  std::optional<ComparedReads> read;
  {
    const QScopedValueRollback busy(opening_, true);
    read = ReadWhileResponsive<ComparedReads>(
        this, QString("Reading") + QChar(0x2026),
        [&chosen, userData = UserDataFolder()](const std::atomic<bool>& stop) {
          return ReadComparedNights(chosen, userData, stop);
        });
  }
  // The page may have been left while its nights were read: then they are not shown.
  if (!page) return false;
  page->ShowReading(false);
  if (!read) return false;
  if (!read->error.isEmpty()) {
    ShowMessage(this, read->error);
    return false;
  }
  std::array<views::ComparedNight, 2> nights = std::move(read->nights);
  // Leaving the comparison shows the earlier night in Review.
  if (!MayReplaceRecordingOnDisplay() ||
      !ShowOpenedNight(chosen[0].night.path, std::move(read->earlier.night),
                       std::move(read->earlier.edits))) {
    return false;
  }
  client_->SetView(nullptr);
  auto* compare = new CNightCompareView(std::move(nights));
  connect(compare, &CNightCompareView::leave, this, &CMainFrame::ShowReview, Qt::QueuedConnection);
  m_nMode = kReviewMode;
  recordingMode_ = kReviewMode;
  comparing_ = true;
  client_->SetView(compare);
  OnSpanInfo(compare->title());
  UpdateCommandStates();
  return true;
}

void CMainFrame::OnSpanInfo(const QString& span) {
  pageLabel_->setText(span);
  setWindowTitle(span + " \u2014 " + StringText(kTitleString, "Nivarel"));
}

void CMainFrame::ShowTable() {
  ShowView(kTableMode);
}

void CMainFrame::ShowAnalysis() {
  ComputeStatistics(store_, settings_, results_);
  ShowView(kAnalysisMode);
}

void CMainFrame::CloseRecording() {
  // The Nights page stays; every other view shows the recording.
  const bool nights = m_nMode == kNightsMode;
  if (!nights) client_->SetView(nullptr);
  recordingMode_ = kNoMode;
  comparing_ = false;
  shownFile_.clear();
  nightEdits_ = NightEditSession();
  shownDownloadId_ = 0;
  m_bNoIdList = 1;
  m_bNoData = 1;
  if (!nights) m_nMode = kNoMode;
  OnPageInfo(0, 0);
  ShowSignalsRead(false);
  ShowNightPrompt({});
  UpdateCommandStates();
}

// A newly opened recording keeps the table when the table was shown, else shows the trend.
void CMainFrame::ShowRecordingView() {
  results_ = AnalysisResults{};
  ShowSignalsRead(true);
  ShowView(m_nMode == kTableMode ? kTableMode : kTrendMode);
}

bool CMainFrame::OpenSavedFile(const std::filesystem::path& path) {
  if (opening_) return false;
  std::optional<OpenedFile> opened;
  {
    const QScopedValueRollback busy(opening_, true);
    opened = ReadWhileResponsive<OpenedFile>(
        this, OpeningText(FromPath(path.filename())),
        [&path, userData = UserDataFolder()](const std::atomic<bool>& stop) {
          return ReadOpenedFile(path, userData, stop);
        });
  }
  // Cancelled: the recording on display and the store stay as they were.
  if (!opened) {
    UpdateCommandStates();
    return false;
  }
  return ShowOpenedNight(path, std::move(opened->night), std::move(opened->edits));
}

bool CMainFrame::ShowOpenedNight(const std::filesystem::path& path,
                                 std::variant<ReadNight, OpenFault> night, NightEditSession edits) {
  const auto* unread = std::get_if<OpenFault>(&night);
  const std::optional<OpenFault> fault =
      unread ? std::optional(*unread)
             : ShowReadRecording(store_, path, std::get<ReadNight>(std::move(night)), patients_);
  if (fault) {
    ShowMessage(this, FaultText(*fault));
    UpdateCommandStates();
    return false;
  }
  shownFile_ = path;
  shownDownloadId_ = 0;
  nightEdits_ = std::move(edits);
  ShowRecordingView();
  // Said once, when the night is opened; the night is shown without those edits.
  if (!nightEdits_.loaded().message.empty()) {
    ShowMessage(this, FromUtf8(nightEdits_.loaded().message));
  }
  m_bNoData = 0;
  UpdateCommandStates();
  OfferToAddNight();
  return true;
}

void CMainFrame::OpenOtherId(int id) {
  ChooseOtherId(store_, id, patients_);
  ShowDownloadedRecording(id);
}

void CMainFrame::ShowDownloadedRecording(int id) {
  shownFile_.clear();
  nightEdits_ = NightEditSession();
  shownDownloadId_ = id;
  ShowRecordingView();
}

void CMainFrame::MarkDownloaded() {
  unsavedDownloads_.clear();
  for (int id = 1; id <= kIdCount; ++id) {
    if (store_.g_nIdSampleCount[id - 1] > 0) unsavedDownloads_.insert(id);
  }
}

void CMainFrame::ShowDownloadedId(int id) {
  ChooseOtherId(store_, id, patients_);
  shownFile_.clear();
  nightEdits_ = NightEditSession();
  shownDownloadId_ = id;
  results_ = AnalysisResults{};
  ShowSignalsRead(true);
  ShowTrend();
}

// The downloaded IDs are reachable (Open other ID data) until "Close" or a cancelled capture.
bool CMainFrame::MayDiscardDownload() {
  if (m_bNoIdList != 0 || unsavedDownloads_.empty()) return true;
  return AskOkCancel(this, MessageText(MessageId::kReplaceUnsavedDownload));
}

bool CMainFrame::MayReplaceRecordingOnDisplay() {
  if (m_bNoData != 0 || m_nMode == kNoMode || !unsavedDownloads_.contains(shownDownloadId_)) {
    return true;
  }
  return AskOkCancel(this, MessageText(MessageId::kReplaceUnsavedDownload));
}

void CMainFrame::OnOpenSavedData() {
  if (opening_) return;
  QStringList filters;
  for (const std::string& filter : OpenFilters()) filters << FromUtf8(filter);
  const auto chosen = AskOpenFile(this, filters, "dat");
  if (chosen && MayReplaceRecordingOnDisplay()) OpenSavedFile(*chosen);
}

void CMainFrame::OpenHandedFile(const std::filesystem::path& path) {
  if (opening_) return;
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
  if (MayReplaceRecordingOnDisplay()) OpenSavedFile(path);
}

void CMainFrame::OnSaveData() {
  std::vector<FileType> types;
  for (const FileFormat* format : SaveFormats()) {
    types.push_back({FromUtf8(format->caption), FromUtf8(format->extension)});
  }
  const auto chosen = AskSaveFile(this, Utf8OrLatin1(ProposedSaveName(store_)), types);
  std::vector<Message> failures;
  auto save = [&](const ProgressReport& progress) {
    failures = SaveData(store_, chosen, patients_, settings_, progress, nightEdits_.edits());
  };
  if (chosen && IsWorkbook(FileFormatOf(*chosen))) {
    RunWithProgress(this, save);
  } else {
    save({});
  }
  for (const Message& failure : failures) ShowMessage(this, MessageText(failure));
  const FileFormat* format = chosen ? FileFormatOf(*chosen) : nullptr;
  if (!format || !SavedFileWritten(failures)) return;
  unsavedDownloads_.erase(shownDownloadId_);
  if (format->extension == "dat") {
    shownFile_ = *chosen;
    CarryEditsTo(*chosen);
  }
  UpdateCommandStates();
  if (format->extension == "dat") OfferToAddNight();
}

void CMainFrame::CarryEditsTo(const std::filesystem::path& saved) {
  SidecarSave carried = nightEdits_.SavedAs(saved, UserDataFolder());
  if (carried.outcome == SidecarSaveOutcome::kWouldReplace) {
    if (!AskToReplaceEdits(this, carried.message)) {
      nightEdits_.KeepInMemory();
      return;
    }
    carried = nightEdits_.SavedAs(saved, UserDataFolder(), true);
  }
  if (carried.outcome == SidecarSaveOutcome::kFailed) ShowMessage(this, FromUtf8(carried.message));
}

// The dialog makes the chosen ID the recording on display; the frame shows it.
void CMainFrame::OnOpenOtherIdData() {
  if (opening_) return;
  if (const auto id = OpenOtherIdData(this, store_, patients_)) ShowDownloadedRecording(*id);
}

void CMainFrame::OnEventTimeReport() {
  const auto chosen = AskSaveFile(this, Utf8OrLatin1(ProposedEventReportName(store_.g_Patient)),
                                  {{"Data file(*.txt)", "txt"}});
  if (!chosen) return;
  const EventReportWrite report =
      WriteEventReport(DisplayedRecording(store_), results_, settings_, *chosen);
  if (report.outcome == EventReportOutcome::kCantCreateFile) {
    ShowMessage(this, MessageText(Message(MessageId::kCantCreateFile, report.reason)));
  }
}

void CMainFrame::OnExportNightReport() {
  const auto chosen = AskSaveFile(this, "NightReport.pdf", {{"PDF file(*.pdf)", "pdf"}});
  if (chosen) ExportNightReport(*chosen);
}

// A long night takes a few hundred pages: they are drawn on a thread of their own while the
// modal progress window keeps the recording as it is.
bool CMainFrame::ExportNightReport(const std::filesystem::path& path) {
  NightReportOptions options;
  options.fileName = shownFile_.filename().string();
  options.edits = nightEdits_.edits();
  std::optional<Message> failure;
  RunWithProgress(this, [&](const ProgressReport& progress) {
    failure = WriteNightReport(store_, settings_, Strings(), path, options, progress);
  });
  if (failure) ShowMessage(this, MessageText(*failure));
  return !failure;
}

// Only a word in the status bar: opening a night is for reading it, and many nights are read
// again and again. A library that cannot be opened says so when a library command is chosen.
// In the message pane, in place of "Ready": a status-bar message shown before the window is would
// not hide the pane's label.
void CMainFrame::ShowNightPrompt(const QString& prompt) {
  readyLabel_->setText(prompt.isEmpty() ? StringText(kReadyString, "Ready") : prompt);
}

// Opening a night creates no library: only a library command does.
void CMainFrame::OfferToAddNight() {
  ShowNightPrompt({});
  if (shownFile_.empty()) return;
  std::error_code noFile;
  if (std::filesystem::exists(library_.path(), noFile)) {
    std::string error;
    const NightLibrary* library = library_.Open(error);
    if (!library || library->NightAt(shownFile_)) return;
  }
  ShowNightPrompt("This night is not in the library: File \u25b8 Add to Patient... adds it.");
}

void CMainFrame::OnAddToPatient() {
  if (opening_ || shownFile_.empty()) return;
  std::optional<AddResult> added;
  {
    // While the night is read nothing replaces it; the file named is the one shown now.
    const QScopedValueRollback busy(opening_, true);
    added = AddNightToPatient(this, library_, std::filesystem::path(shownFile_), patients_);
  }
  UpdateCommandStates();
  if (!added || *added == AddResult::kFailed) return;
  ShowNightPrompt({});
  if (*added != AddResult::kAlreadyThere) library_.NotifyChanged();
}

void CMainFrame::OnAddFolder() {
  if (AddingFolder()) return;
  NightLibrary* library = OpenLibraryOrSay(this, library_);
  if (!library) return;
  const auto folder = AskFolder(this, "Add Folder to Library");
  if (!folder) return;
  CPatientChoiceDialog dialog(this, "Add Folder to Library", library->Patients(),
                              {.namesInRecordings = true});
  if (dialog.exec() == QDialog::Accepted) {
    StartAddingFolders("Add Folder to Library", {*folder}, dialog.choice());
  }
}

void CMainFrame::StartAddingFolders(const QString& caption,
                                    std::vector<std::filesystem::path> folders,
                                    PatientChoice choice) {
  if (addFolderWindow_) addFolderWindow_->close();
  addFolderWindow_ = new CAddFolderWindow(this, caption, library_.path(), std::move(folders),
                                          std::move(choice), patients_);
  addFolderWindow_->setAttribute(Qt::WA_DeleteOnClose);
  connect(addFolderWindow_, &CAddFolderWindow::done, this, [this] {
    library_.NotifyChanged();
    OfferToAddNight();
    UpdateCommandStates();
  });
  addFolderWindow_->show();
  UpdateCommandStates();
}

void CMainFrame::OnExportPatientReport() {
  ExportPatientReport(this, library_);
}

// The library is an index of the recordings: it is set aside, never deleted, and built again
// from the folders the user names.
void CMainFrame::OnRebuildLibrary() {
  if (AddingFolder()) return;
  CRebuildDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted || dialog.folders().empty()) return;
  if (!SetLibraryAsideOrSay(this, library_)) return;
  library_.NotifyChanged();
  PatientChoice choice;
  choice.nameless = kNamelessPatient;
  StartAddingFolders("Rebuild Library", dialog.folders(), std::move(choice));
}

// The device search over the Bluetooth library belongs to the capture dialog's side.
void CMainFrame::OnFindBluetoothRadio() {}

void CMainFrame::OnPatientInfo() {
  EditPatientInfo(this, store_, patients_, settings_, [this] {
    RedrawView();
    UpdateTitle();
  });
}

// The details are kept with the night's edits; a file in the way that is not this night's
// sidecar is left as it is and the details stay with the open night only.
void CMainFrame::OnReportDetails() {
  const auto details = EditReportDetails(this, nightEdits_.edits().report);
  if (!details) return;
  NightEdits next = nightEdits_.edits();
  next.report = *details;
  const SidecarSave saved = nightEdits_.Change(next);
  if (saved.outcome == SidecarSaveOutcome::kWouldReplace) nightEdits_.KeepInMemory(next);
  if (saved.outcome == SidecarSaveOutcome::kFailed) {
    ShowMessage(this, MessageText(Message(MessageId::kCantCreateFile, saved.reason)));
  }
}

void CMainFrame::OnPatientTitle() {
  EditReportTitle(this, store_);
  RedrawView();
}

// New thresholds show at once only on the analysis page; the other views do not use them.
void CMainFrame::OnAnalysisSetup() {
  if (RunAnalysisSetup(this, settings_) && m_nMode == kAnalysisMode) ShowAnalysis();
}

void CMainFrame::OnUnitSetup() {
  if (unitSetup_.Run(this, settings_)) RedrawView();
}

void CMainFrame::RedrawView() {
  if (QWidget* view = activeView()) view->update();
}

void CMainFrame::OnAbout() {
  CAboutDlg(this).exec();
}

template <typename Command>
void CMainFrame::OnActiveView(Command command) {
  if (auto* trend = qobject_cast<COximTrendView*>(activeView())) command(*trend);
  if (auto* table = qobject_cast<COximTableView*>(activeView())) command(*table);
  if (auto* review = qobject_cast<CReviewView*>(activeView())) command(*review);
}

void CMainFrame::OnPageUp() {
  OnActiveView([](auto& view) { view.OnPageUp(); });
}

void CMainFrame::OnPageDown() {
  OnActiveView([](auto& view) { view.OnPageDown(); });
}

void CMainFrame::OnRollStep() {
  OnActiveView([](auto& view) { view.OnRollStep(); });
}

void CMainFrame::OnFilePrint() {
  OnActiveView([](auto& view) { view.OnFilePrint(); });
}

void CMainFrame::OnFilePrintPreview() {
  OnActiveView([](auto& view) { view.OnFilePrintPreview(); });
}

}  // namespace nivarel::app
