#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <optional>

#include "autorun_window.h"
#include "cd_path.h"
#include "launcher_config.h"
#include "launcher_page.h"
#include "launcher_setup.h"
#include "macro_actions.h"
#include "single_instance.h"

namespace {

std::optional<launcher::LauncherConfig> readLauncherConfig(const QString& launcherFolder) {
  QFile file(launcher::pathOnDisk(launcherFolder + "/autorun.inf"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = file.readAll();
  return launcher::LauncherConfig::fromText(std::string_view(text.constData(), text.size()));
}

void startBridge(const std::string& target) {
  QString path = launcher::pathOnDisk(target);
  if (QFileInfo(path).isFile()) openWithDefaultAction(path);
}

}  // namespace

int main(int argc, char* argv[]) {
  registerMacroScheme();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QString::fromUtf8(launcher::kStartupTitle));
  // Tray and hidden mode have no ordinary window; closing the window ends the launcher.
  QApplication::setQuitOnLastWindowClosed(false);

  const QString launcherFolder = QCoreApplication::applicationDirPath();
  const std::string launcherFolderBytes = QFile::encodeName(launcherFolder).toStdString();
  SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  const bool firstCopy = instance.claim();

  std::optional<launcher::LauncherConfig> config = readLauncherConfig(launcherFolder);
  if (config) {
    if (auto bridge = launcher::bridgeTarget(*config, launcherFolderBytes)) {
      startBridge(*bridge);
      return 0;
    }
  }
  if (!firstCopy) return 0;

  AutorunWindow window(launcherFolder);
  QObject::connect(&instance, &SingleInstance::anotherCopyStarted, &window,
                   &AutorunWindow::comeToFront);
  if (config) {
    window.setUp(launcher::windowSetup(*config, launcherFolderBytes));
  } else {
    QMessageBox::information(nullptr, "Lumadisc", "Unable to load autorun.inf.");
    window.showErrorPageSoon();
  }
  window.showAsSetUp();
  return app.exec();
}
