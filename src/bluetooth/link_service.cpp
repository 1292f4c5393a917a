/*
 * Ties the device source, the user interface and the current ByteLink together. Choose publishes a
 * new link under the mutex. The other calls take a shared copy through Current, so a link that a
 * later Choose replaces stays alive until those calls return.
 */
#include "bluetooth/link_service.h"

#include "bluetooth/device_choice.h"

namespace nivarel::bluetooth {

LinkService::LinkService(DeviceSource& source, UserInterface& ui,
                         std::function<std::string()> configuredAddress)
    : m_source(source), m_ui(ui), m_configuredAddress(std::move(configuredAddress)) {}

int LinkService::Choose() {
  // Shutting the old link wakes a thread waiting in Receive on it. After a failed Choose it stays
  // m_link, shut, so IsConnected gives 0.
  if (const auto old = Current()) old->Shut();
  const auto devices = m_source.PairedSerialDevices();
  if (!devices.ok()) {
    m_ui.Tell(devices.error);
    return 0;
  }
  // The setting is read anew on each Choose.
  const DeviceChoice choice = ChooseDevice(devices.value, m_configuredAddress(), m_ui);
  if (!choice.device) {
    if (!choice.error.empty()) m_ui.Tell(choice.error);
    return 0;
  }
  const SppDevice& device = *choice.device;
  m_ui.BeginWait("Connecting to " + device.name + " (" + device.address + ")...");
  const auto fd = m_source.Connect(device, [this] { m_ui.KeepResponsive(); });
  m_ui.EndWait();
  if (!fd.ok()) {
    m_ui.Tell(fd.error);
    return 0;
  }
  const auto link = std::make_shared<ByteLink>(fd.value);
  std::lock_guard lock(m_mutex);
  m_link = link;
  return 1;
}

int LinkService::IsConnected() {
  const auto link = Current();
  return link && link->IsConnected() ? 1 : 0;
}

int LinkService::Send(const std::uint8_t* bytes, int count) {
  const auto link = Current();
  // A negative count is refused; a count of 0 sends nothing and gives 1.
  if (!link || !bytes || count < 0) return 0;
  return link->Send({bytes, static_cast<std::size_t>(count)}) ? 1 : 0;
}

int LinkService::Receive(std::uint8_t* buffer, int atMost, int waitMs) {
  const auto link = Current();
  if (!link || !buffer || atMost <= 0) return 0;
  return link->Receive({buffer, static_cast<std::size_t>(atMost)}, waitMs);
}

std::shared_ptr<ByteLink> LinkService::Current() const {
  std::lock_guard lock(m_mutex);
  return m_link;
}

}  // namespace nivarel::bluetooth
