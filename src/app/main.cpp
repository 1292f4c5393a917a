/*
 * Starts the viewer: it names the application, parses the command line from the raw argv bytes and
 * runs the event loop. With a snapshot path, messages go to standard error, and the program quits
 * after writing a picture of the main window.
 */
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_pictures.h"
#include "app/file_dialogs.h"
#include "app/oxim_app.h"
#include "app/page_render.h"
#include "app/user_messages.h"

using nivarel::app::COximApp;

namespace {

// Writes the main window's picture once its first page is painted, then ends the program.
void SnapshotAndQuit(const COximApp& app, const QString& path) {
  // The zero-delay timer fires once the event loop runs. app is captured by reference and outlives
  // the loop in main.
  QTimer::singleShot(0, [&app, path] {
    const nivarel::WriteResult saved =
        nivarel::app::WritePng(app.mainFrame()->grab().toImage(), nivarel::app::ToPath(path));
    if (!saved) {
      std::fprintf(stderr, "can't write %s: %s\n", qPrintable(path), saved.reason().c_str());
    }
    QApplication::exit(saved ? 0 : 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("nivarel");
  QApplication::setApplicationDisplayName("Nivarel");
  QApplication::setDesktopFileName("org.nivarel.Nivarel");
  QApplication::setWindowIcon(nivarel::app::ProgramIcon());
  // Qt's own copy of the arguments cannot hold a file name that is not UTF-8.
  const auto commandLine =
      nivarel::app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!commandLine) {
    std::fprintf(stderr, "usage: nivarel [--no-splash] [--snapshot OUT.png] [FILE.dat]\n");
    // A bad command line exits with status 2 before any window is made.
    return 2;
  }
  if (!commandLine->snapshot.isEmpty()) {
    nivarel::app::SetMessages(&nivarel::app::StandardErrorMessages());
  }
  COximApp app;
  // When InitInstance declines, the program ends with status 0 and no event loop.
  if (!app.InitInstance(*commandLine)) return 0;
  if (!commandLine->snapshot.isEmpty()) SnapshotAndQuit(app, commandLine->snapshot);
  const int status = QApplication::exec();
  // A nonzero result from either the loop or ExitInstance is not hidden by a zero from the other.
  return std::max(status, app.ExitInstance());
}
