#include "macro_actions.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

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

void openFolder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void openPath(const std::string& macroPath, const QString& launcherFolder) {
  std::string expanded = launcher::expandKeywords(
      macroPath, launcher::linuxKeywordFolders(QFile::encodeName(launcherFolder).toStdString()));
  QString path = launcher::pathOnDisk(expanded);
  QFileInfo info(path);
  if (info.isFile()) {
    openWithDefaultAction(info.absoluteFilePath());
  } else if (info.isDir()) {
    openFolder(info.absoluteFilePath());
  }
}

}  // namespace

void openWithDefaultAction(const QString& file) {
  // A file marked executable that cannot be run (a Windows program, say) still gets the
  // desktop's default action.
  if (QFileInfo(file).isExecutable() && QProcess::startDetached(file, {})) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void carryOutMacro(const launcher::MacroCommand& command, const QString& launcherFolder,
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
