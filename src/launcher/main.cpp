/*
 * Starts the launcher. It reads autorun.inf from the launcher's own folder and hands off to a
 * bridge program when one is configured; otherwise it shows one autorun window per session. The
 * single-instance claim is made before the config is read. So a second copy still starts a bridge,
 * but otherwise exits, having already told the first copy to come to the front.
 */
#include <QApplication>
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

// Far above any real autorun.inf (a few hundred bytes), far below what would hurt.
constexpr qsizetype kMaxConfigBytes = 4 << 20;

std::optional<launcher::LauncherConfig> readLauncherConfig(const std::string& launcherFolder) {
  // When readCdFile returns no text, there is no config, and main then shows a message and the
  // error page.
  const auto text =
      launcher::readCdFile(launcher::pathOnDisk(launcherFolder + "/autorun.inf"), kMaxConfigBytes);
  if (!text) return std::nullopt;
  return launcher::LauncherConfig::fromText(std::string_view(text->constData(), text->size()));
}

void startBridge(const std::string& target) {
  const std::string path = launcher::pathOnDisk(target);
  // A bridge target that is not a regular file is skipped, yet main still exits with 0.
  if (launcher::isRegularFile(path)) openWithDefaultAction(path);
}

}  // namespace

int main(int argc, char* argv[]) {
  registerMacroScheme();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QString::fromUtf8(launcher::kStartupTitle));
  // Tray and hidden mode have no ordinary window; closing the window ends the launcher.
  QApplication::setQuitOnLastWindowClosed(false);

  const std::string launcherFolder = launcher::programFolder();
  SingleInstance instance(sessionFolder(),
                          QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  const bool firstCopy = instance.claim();

  std::optional<launcher::LauncherConfig> config = readLauncherConfig(launcherFolder);
  if (config) {
    if (auto bridge = launcher::bridgeTarget(*config, launcherFolder)) {
      startBridge(*bridge);
      return 0;
    }
  }
  // A later copy ends here with no window, because its claim has already signalled the running
  // copy.
  if (!firstCopy) return 0;

  AutorunWindow window(launcherFolder);
  QObject::connect(&instance, &SingleInstance::anotherCopyStarted, &window,
                   &AutorunWindow::comeToFront);
  // Without a config the window still opens, after the message box, and shows the error page.
  if (config) {
    window.setUp(launcher::windowSetup(*config, launcherFolder));
  } else {
    QMessageBox::information(nullptr, "Lumadisc", "Unable to load autorun.inf.");
    window.showErrorPageSoon();
  }
  window.showAsSetUp();
  return app.exec();
}
