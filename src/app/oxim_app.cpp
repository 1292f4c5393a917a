#include "app/oxim_app.h"

#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "app/file_dialogs.h"
#include "app/splash.h"
#include "app/user_messages.h"
#include "store/file_io.h"

namespace nivarel::app {
namespace {

bool Writable(const std::filesystem::path& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

PatientFile ChoosePatientFile(const std::filesystem::path& programFolder,
                              const std::filesystem::path& userDataFolder) {
  const PatientFile besideProgram(programFolder / "bldb" / "pationtrec.dat");
  if (Writable(besideProgram.path()) || Writable(programFolder / "bldb") ||
      (!std::filesystem::exists(programFolder / "bldb") && Writable(programFolder))) {
    return besideProgram;
  }
  return PatientFile(userDataFolder / "bldb" / "pationtrec.dat");
}

COximApp::COximApp() {
  store_.ClearAllData();
}

COximApp::~COximApp() {
  frame_.reset();
  SetStrings(nullptr);
}

bool COximApp::InitInstance(const QStringList& arguments, StartPlaces places) {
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

  QStringList rest = arguments;
  const bool splash = !rest.removeAll("--no-splash") && places.splashMilliseconds > 0;
  frame_ = std::make_unique<CMainFrame>(
      store_, settings_,
      patients_.emplace(ChoosePatientFile(places.programFolder, places.userDataFolder)));
  QObject::connect(frame_.get(), &CMainFrame::fileNewRequested, frame_.get(),
                   [this] { OnFileNew(); });
  if (splash) ShowSplash(places.splashMilliseconds);

  if (patients_->Ensure() != PatientFile::EnsureResult::kExisted) {
    ShowMessage(nullptr, MessageText(MessageId::kCantOpenPatientFile), MessageIcon::kInformation);
  }

  if (rest.isEmpty()) {
    OnFileNew();
  } else {
    frame_->OpenSavedFile(ToPath(rest.constFirst()));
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

void COximApp::OnFileNew() {
  if (m_bCaptureOpen == 1) return;
  m_bCaptureOpen = 1;
  RunCaptureDialog();
  m_bCaptureOpen = 0;
}

// The New Data Capture dialog is added here with the device capture.
void COximApp::RunCaptureDialog() {}

}  // namespace nivarel::app
