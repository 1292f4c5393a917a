// The process interface of a build with Qt: dialogs when the library runs inside a Qt
// application, on its user-interface thread; the error stream otherwise.
#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "bluetooth/console_interface.h"
#include "bluetooth/device_dialog.h"

namespace nivarel::bluetooth {
namespace {

class QtInterface final : public UserInterface {
 public:
  void Tell(const std::string& message) override {
    if (!CanChoose()) return m_console.Tell(message);
    QMessageBox::warning(QApplication::activeWindow(), QObject::tr("Bluetooth"),
                         QString::fromStdString(message));
  }
  bool CanChoose() const override {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
  }
  std::optional<std::size_t> Choose(const std::vector<SppDevice>& devices,
                                    std::size_t preselected) override {
    return RunDeviceDialog(devices, preselected, QApplication::activeWindow());
  }

 private:
  ConsoleInterface m_console;
};

}  // namespace

UserInterface& ProcessInterface() {
  static QtInterface ui;
  return ui;
}

}  // namespace nivarel::bluetooth
