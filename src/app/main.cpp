#include <QApplication>

#include "app/app_pictures.h"
#include "app/oxim_app.h"

// nivarel [--no-splash] [FILE.dat]
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("nivarel");
  QApplication::setApplicationDisplayName("Nivarel");
  QApplication::setDesktopFileName("nivarel");
  QApplication::setWindowIcon(nivarel::app::ProgramIcon());
  nivarel::app::COximApp app;
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  if (!app.InitInstance(arguments)) return 0;
  const int status = QApplication::exec();
  return std::max(status, app.ExitInstance());
}
