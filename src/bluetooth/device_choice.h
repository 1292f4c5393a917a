#pragma once

#include <string>
#include <vector>

#include "bluetooth/spp_device.h"
#include "bluetooth/user_interface.h"

namespace nivarel::bluetooth {

inline constexpr const char* kBluetoothAddressKey = "BluetoothAddress";

// The device to connect to: `device` null with an empty `error` when the user cancelled.
struct DeviceChoice {
  const SppDevice* device = nullptr;
  std::string error;
};

// With more than one device and a user to ask, the user picks (the configured one preselected);
// otherwise the configured address decides, else the only device.
DeviceChoice ChooseDevice(const std::vector<SppDevice>& devices,
                          const std::string& configuredAddress, UserInterface& ui);

}  // namespace nivarel::bluetooth
