#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace nivarel::app {

// Tells when a serial device is plugged in: a libudev monitor of the tty subsystem, read when
// its socket has something to say. Without udev it never tells anything.
class DeviceArrivalWatcher : public QObject {
  Q_OBJECT

 public:
  explicit DeviceArrivalWatcher(QObject* parent = nullptr);
  ~DeviceArrivalWatcher() override;

  bool IsWatching() const { return m_pMonitor != nullptr; }

 signals:
  void arrived();

 private:
  void OnReadable();

  udev* m_pUdev = nullptr;
  udev_monitor* m_pMonitor = nullptr;
  QSocketNotifier* m_pNotifier = nullptr;
};

}  // namespace nivarel::app
