#include "app/oxim_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>

#include "app/capture_dialog.h"
#include "app/file_dialogs.h"
#include "app/splash.h"
#include "app/user_messages.h"
#include "store/file_io.h"

namespace nivarel::app {
namespace {

constexpr int kHandedFileRetryMilliseconds = 250;

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--no-splash") {
      line.splash = false;
    } else if (argument == "--snapshot" && i + 1 < arguments.size()) {
      line.snapshot = QFile::decodeName(QByteArray::fromStdString(arguments[++i]));
    } else if (argument.starts_with("--") || !line.file.empty()) {
      return std::nullopt;
    } else {
      line.file = argument;
    }
  }
  return line;
}

COximApp::COximApp() {
  store_.ClearAllData();
}

COximApp::~COximApp() {
  arrival_.reset();
  frame_.reset();
  SetStrings(nullptr);
}

bool COximApp::InitInstance(const CommandLine& commandLine, StartPlaces places) {
  if (places.lockFolder.isEmpty()) places.lockFolder = SessionFolder();
  if (places.programFolder.empty()) places.programFolder = ProgramFolder();
  if (places.userDataFolder.empty()) places.userDataFolder = UserDataFolder();
  instance_ = std::make_unique<SingleInstance>(places.lockFolder);
  strings_ = StringTable::FromFile(places.programFolder / kStringsFileName);
  SetStrings(&strings_);
  if (!instance_->Acquire()) {
    // A file manager's second start with a file: the running viewer opens it.
    if (!commandLine.file.empty() && instance_->HandOver(commandLine.file)) return false;
    ShowMessage(nullptr, MessageText(MessageId::kAlreadyRunning));
    return false;
  }

  const ChosenPatientFile patients =
      SetUpPatientFile({places.programFolder, places.userDataFolder});
  frame_ = std::make_unique<CMainFrame>(store_, settings_, patients_.emplace(patients.file));
  QObject::connect(instance_.get(), &SingleInstance::fileHanded, frame_.get(),
                   [this](const std::filesystem::path& path) { OpenHandedFile(path); });
  QObject::connect(frame_.get(), &CMainFrame::fileNewRequested, frame_.get(),
                   [this] { OnFileNew(); });
  QObject::connect(frame_->action(ID_FIND_BLUETOOTH), &QAction::triggered, frame_.get(),
                   [this] { OnFindBluetoothRadio(); });
  bluetoothLibrary_.Load();
  arrival_ = std::make_unique<DeviceArrivalWatcher>();
  QObject::connect(arrival_.get(), &DeviceArrivalWatcher::arrived, frame_.get(),
                   [this] { OnDeviceArrival(); });
  if (commandLine.splash && places.splashMilliseconds > 0) {
    ShowSplash(places.splashMilliseconds);
  }

  // A first start creates the file silently; a file that is there but cannot be read is said.
  if (patients.foundUnreadable || patients.setUp == PatientFileSetUp::kFailed) {
    ShowMessage(nullptr, MessageText(MessageId::kCantOpenPatientFile), MessageIcon::kInformation);
  }

  if (commandLine.file.empty()) {
    OnFileNew();
    ShowMainWindow();
  } else {
    // The window comes up first and stays live while a large file is read.
    ShowMainWindow();
    frame_->OpenSavedFile(commandLine.file);
  }
  return true;
}

void COximApp::ShowMainWindow() {
  // Also the size to have where no window manager maximises windows.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    frame_->setGeometry(screen->availableGeometry());
  }
  frame_->showMaximized();
}

int COximApp::ExitInstance() {
  store_.ClearAllData();
  return 0;
}

void COximApp::UseDevices(SerialPort* port, BluetoothApi* bluetooth, Clock* clock) {
  port_ = port;
  bluetooth_ = bluetooth ? bluetooth : &bluetoothLibrary_;
  clock_ = clock ? clock : &systemClock_;
}

void COximApp::OnFileNew() {
  linkChoice_.g_bSerialLink = 1;
  // A capture would download into the store a file being opened is to replace.
  if (m_bCaptureOpen == 1 || frame_->opening() || !frame_->MayDiscardDownload()) return;
  m_bCaptureOpen = 1;
  RunCaptureDialog();
  m_bCaptureOpen = 0;
}

void COximApp::OnDeviceArrival() {
  if (linkChoice_.IsSerial()) OnFileNew();
}

void COximApp::OnFindBluetoothRadio() {
  if (frame_->opening()) return;
  if (bluetooth_ == &bluetoothLibrary_ && !bluetoothLibrary_.IsLoaded()) {
    // Without the library there is no Bluetooth link to switch to.
    ShowMessage(frame_.get(), MessageText(MessageId::kBluetoothLibraryMissing));
    return;
  }
  if (!frame_->MayDiscardDownload() || !FindBluetoothRadio(*bluetooth_, linkChoice_)) return;
  ShowMessage(frame_.get(), MessageText(MessageId::kConnectSucceed));
  RunCaptureDialog();
}

// A capture, a dialog or a file being opened works on the store: the file waits until it has
// ended.
void COximApp::OpenHandedFile(const std::filesystem::path& path) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal || frame_->opening()) {
    if (modal) {
      modal->raise();
      modal->activateWindow();
    }
    QTimer::singleShot(kHandedFileRetryMilliseconds, frame_.get(),
                       [this, path] { OpenHandedFile(path); });
    return;
  }
  frame_->OpenHandedFile(path);
}

void COximApp::RunCaptureDialog() {
  CDlgChooseType dialog({linkChoice_, *bluetooth_, *clock_, port_}, store_, settings_, *frame_,
                        frame_->isVisible() ? frame_.get() : nullptr);
  dialog.exec();
}

}  // namespace nivarel::app
