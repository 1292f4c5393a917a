#include "macro_actions.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>

#include "cd_path.h"
#include "keyword_folders.h"

namespace {

// The settings programs of the common desktops, tried in this order.
const QStringList kControlPanels = {"gnome-control-center",   "systemsettings",
                                    "xfce4-settings-manager", "mate-control-center",
                                    "cinnamon-settings",      "lxqt-config"};

void openControlPanel() {
  for (const QString& program : kControlPanels) {
    QString found = QStandardPaths::findExecutable(program);
    if (!found.isEmpty() && QProcess::startDetached(found, {})) return;
  }
}

void openFolder(const std::string& folder) {
  QDesktopServices::openUrl(launcher::fileUrl(folder));
}

void openPath(const std::string& macroPath, const std::string& launcherFolder) {
  const std::string expanded =
      launcher::expandKeywords(macroPath, launcher::linuxKeywordFolders(launcherFolder));
  std::error_code error;
  const std::string path =
      std::filesystem::absolute(launcher::pathOnDisk(expanded), error).string();
  if (launcher::isRegularFile(path)) {
    openWithDefaultAction(path);
  } else if (launcher::isFolder(path)) {
    openFolder(path);
  }
}

// Starts `program` apart from the launcher (it outlives it and leaves no zombie), its name as
// the bytes on disk. False when it could not be started.
bool startDetached(const std::string& program) {
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  int failed[2];
  if (::pipe2(failed, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execv(argv[0], argv);
      const char failure = 1;
      [[maybe_unused]] const ssize_t written = ::write(failed[1], &failure, 1);
    }
    ::_exit(0);
  }
  ::close(failed[1]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  // The pipe closes without a byte when the program has started.
  char failure = 0;
  const ssize_t got = child > 0 ? ::read(failed[0], &failure, 1) : 1;
  ::close(failed[0]);
  return got == 0;
}

}  // namespace

void openWithDefaultAction(const std::string& file) {
  // A file marked executable that cannot be run (a Windows program, say) still gets the
  // desktop's default action.
  if (::access(file.c_str(), X_OK) == 0 && startDetached(file)) return;
  QDesktopServices::openUrl(launcher::fileUrl(file));
}

void carryOutMacro(const launcher::MacroCommand& command, const std::string& launcherFolder,
                   const std::function<void()>& closeLauncher) {
  switch (command.kind) {
    case launcher::MacroCommand::Kind::Close:
      closeLauncher();
      break;
    case launcher::MacroCommand::Kind::ControlPanel:
      openControlPanel();
      break;
    case launcher::MacroCommand::Kind::MyComputer:
      openFolder("/");
      break;
    case launcher::MacroCommand::Kind::OpenPath:
      openPath(command.path, launcherFolder);
      break;
  }
}
