// The process interface of a build with Qt: dialogs when the library runs inside a Qt
// application, on its user-interface thread; the error stream otherwise.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <memory>

#include "bluetooth/console_interface.h"
#include "bluetooth/device_dialog.h"
#include "store/visible_text.h"

namespace nivarel::bluetooth {
namespace {

class QtInterface final : public UserInterface {
 public:
  void Tell(const std::string& message) override {
    if (!CanChoose()) return m_console.Tell(message);
    // A message may name a device: its name is shown as it is, never as rich text.
    QMessageBox box(QMessageBox::Warning, QObject::tr("Bluetooth"), {}, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(VisibleText(message, LineBreaks::kKept)));
    box.exec();
  }
  bool CanChoose() const override {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
  }
  std::optional<std::size_t> Choose(const std::vector<SppDevice>& devices,
                                    std::size_t preselected) override {
    return RunDeviceDialog(devices, preselected, QApplication::activeWindow());
  }
  void BeginWait(const std::string& text) override {
    if (!CanChoose()) return;
    m_wait =
        std::make_unique<QProgressDialog>(QString(), QString(), 0, 0, QApplication::activeWindow());
    auto* label = new QLabel(QString::fromStdString(VisibleText(text, LineBreaks::kKept)));
    label->setTextFormat(Qt::PlainText);
    m_wait->setLabel(label);
    m_wait->setWindowTitle(QObject::tr("Bluetooth"));
    m_wait->setWindowModality(Qt::ApplicationModal);
    m_wait->setMinimumDuration(0);
    m_wait->show();
    QCoreApplication::processEvents();
  }
  void KeepResponsive() override {
    if (m_wait) QCoreApplication::processEvents();
  }
  void EndWait() override { m_wait.reset(); }

 private:
  ConsoleInterface m_console;
  std::unique_ptr<QProgressDialog> m_wait;  // shown while a connection is made
};

}  // namespace

UserInterface& ProcessInterface() {
  static QtInterface ui;
  return ui;
}

}  // namespace nivarel::bluetooth
