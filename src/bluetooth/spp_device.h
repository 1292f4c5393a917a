#pragma once

#include <string>

namespace nivarel::bluetooth {

// The serial-port profile: what an oximeter offers and what the link connects to.
inline constexpr const char* kSerialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";

inline constexpr const char* kNoPairedDevice =
    "No paired Bluetooth oximeter (serial port device) was found: pair it first "
    "(bluetoothctl: scan on, pair, trust).";

// A paired device that offers the serial-port profile, as BlueZ lists it.
struct SppDevice {
  std::string path;  // D-Bus object path of the device
  std::string address;
  std::string name;
  std::string adapter;  // D-Bus object path of its adapter
  bool adapterPowered = false;
};

// A value or the message that says why there is none.
template <typename T>
struct Outcome {
  T value{};
  std::string error;
  bool ok() const { return error.empty(); }
};

}  // namespace nivarel::bluetooth
