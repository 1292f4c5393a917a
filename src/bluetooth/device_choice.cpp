/*
 * Decides which paired device to connect to, or gives the message that says why none can be.
 */
#include "bluetooth/device_choice.h"

#include <strings.h>

#include <algorithm>

namespace nivarel::bluetooth {

DeviceChoice ChooseDevice(const std::vector<SppDevice>& devices,
                          const std::string& configuredAddress, UserInterface& ui) {
  if (devices.empty()) return {nullptr, kNoPairedDevice};
  const auto configured = std::find_if(devices.begin(), devices.end(), [&](const SppDevice& d) {
    // Addresses compare without regard to case.
    return ::strcasecmp(d.address.c_str(), configuredAddress.c_str()) == 0;
  });
  if (devices.size() > 1 && ui.CanChoose()) {
    // Without a configured match, the first device is preselected.
    const auto preselected = configured == devices.end() ? 0 : configured - devices.begin();
    const auto picked = ui.Choose(devices, static_cast<std::size_t>(preselected));
    // A cancel or an index past the list gives no device and no error, which callers read as a
    // cancel.
    if (!picked || *picked >= devices.size()) return {};
    return {&devices[*picked], {}};
  }
  if (!configuredAddress.empty()) {
    if (configured != devices.end()) return {&*configured, {}};
    return {nullptr, "The Bluetooth device " + configuredAddress + " set as " +
                         kBluetoothAddressKey +
                         " in Nivarel.ini is not paired as a serial port device: pair it first "
                         "(bluetoothctl: scan on, pair, trust)."};
  }
  // Without a configured address one device is taken as is; two or more need the setting, and the
  // message lists their addresses comma-separated.
  if (devices.size() == 1) return {&devices.front(), {}};
  std::string addresses;
  for (const SppDevice& d : devices) addresses += (addresses.empty() ? "" : ", ") + d.address;
  return {nullptr, "Several Bluetooth oximeters are paired (" + addresses + "): set " +
                       kBluetoothAddressKey + " in Nivarel.ini to the one to use."};
}

}  // namespace nivarel::bluetooth
