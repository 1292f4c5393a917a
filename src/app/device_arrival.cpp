#include "app/device_arrival.h"

#include <libudev.h>

#include <QSocketNotifier>
#include <cstring>

namespace nivarel::app {

DeviceArrivalWatcher::DeviceArrivalWatcher(QObject* parent) : QObject(parent) {
  m_pUdev = udev_new();
  if (!m_pUdev) return;
  m_pMonitor = udev_monitor_new_from_netlink(m_pUdev, "udev");
  if (!m_pMonitor ||
      udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(m_pMonitor) < 0) {
    if (m_pMonitor) udev_monitor_unref(m_pMonitor);
    m_pMonitor = nullptr;
    return;
  }
  m_pNotifier = new QSocketNotifier(udev_monitor_get_fd(m_pMonitor), QSocketNotifier::Read, this);
  connect(m_pNotifier, &QSocketNotifier::activated, this, &DeviceArrivalWatcher::OnReadable);
}

DeviceArrivalWatcher::~DeviceArrivalWatcher() {
  delete m_pNotifier;
  if (m_pMonitor) udev_monitor_unref(m_pMonitor);
  if (m_pUdev) udev_unref(m_pUdev);
}

void DeviceArrivalWatcher::OnReadable() {
  udev_device* device = udev_monitor_receive_device(m_pMonitor);
  if (!device) return;
  const char* action = udev_device_get_action(device);
  const bool added = action && std::strcmp(action, "add") == 0;
  udev_device_unref(device);
  if (added) emit arrived();
}

}  // namespace nivarel::app
