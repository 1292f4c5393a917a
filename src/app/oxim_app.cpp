#include "app/oxim_app.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "app/capture_dialog.h"
#include "app/file_dialogs.h"
#include "app/splash.h"
#include "app/user_messages.h"
#include "store/file_io.h"

namespace nivarel::app {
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

EnsuredPatientFile EnsurePatientFile(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& userDataFolder) {
  const PatientFile besideProgram(programFolder / "bldb" / "pationtrec.dat");
  const PatientFile::EnsureResult beside = besideProgram.Ensure();
  if (beside != PatientFile::EnsureResult::kFailed) {
    return {besideProgram, beside == PatientFile::EnsureResult::kCreated};
  }
  const PatientFile inUserData(userDataFolder / "bldb" / "pationtrec.dat");
  return {inUserData, inUserData.Ensure() != PatientFile::EnsureResult::kExisted};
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
  if (places.lockFolder.isEmpty()) places.lockFolder = QDir::tempPath();
  if (places.programFolder.empty()) places.programFolder = ProgramFolder();
  if (places.userDataFolder.empty()) {
    places.userDataFolder =
        ToPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  }
  instance_ = std::make_unique<SingleInstance>(places.lockFolder);
  strings_ = StringTable::FromFile(places.programFolder / kStringsFileName);
  SetStrings(&strings_);
  if (!instance_->Acquire()) {
    ShowMessage(nullptr, MessageText(MessageId::kAlreadyRunning));
    return false;
  }

  const EnsuredPatientFile ensured = EnsurePatientFile(places.programFolder, places.userDataFolder);
  frame_ = std::make_unique<CMainFrame>(store_, settings_, patients_.emplace(ensured.file));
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

  if (ensured.wasMissing) {
    ShowMessage(nullptr, MessageText(MessageId::kCantOpenPatientFile), MessageIcon::kInformation);
  }

  if (commandLine.file.empty()) {
    OnFileNew();
  } else {
    frame_->OpenSavedFile(commandLine.file);
  }
  // Also the size to have where no window manager maximises windows.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    frame_->setGeometry(screen->availableGeometry());
  }
  frame_->showMaximized();
  return true;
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
  if (m_bCaptureOpen == 1) return;
  m_bCaptureOpen = 1;
  RunCaptureDialog();
  m_bCaptureOpen = 0;
}

void COximApp::OnDeviceArrival() {
  if (linkChoice_.IsSerial()) OnFileNew();
}

void COximApp::OnFindBluetoothRadio() {
  if (bluetooth_ == &bluetoothLibrary_ && !bluetoothLibrary_.IsLoaded()) {
    // Without the library there is no Bluetooth link to switch to.
    ShowMessage(frame_.get(), QString(kBluetoothLibraryName) + " is missing");
    return;
  }
  if (!FindBluetoothRadio(*bluetooth_, linkChoice_)) return;
  ShowMessage(frame_.get(), MessageText(MessageId::kConnectSucceed));
  RunCaptureDialog();
}

void COximApp::RunCaptureDialog() {
  CDlgChooseType dialog({linkChoice_, *bluetooth_, *clock_, port_}, store_, settings_, *frame_,
                        frame_->isVisible() ? frame_.get() : nullptr);
  dialog.exec();
}

}  // namespace nivarel::app
