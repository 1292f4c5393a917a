#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "device/bluetooth_library.h"
#include "device/serial_port.h"

namespace nivarel {

// The program's one choice of link: 1 = the serial port, 0 = the Bluetooth library. The
// application owns it and hands it to every capture and command: "Find bluetooth radio" clears
// it, New Data Capture and Cancel set it again, and device arrival opens a capture only while
// it is set.
struct LinkChoice {
  std::atomic<int> g_bSerialLink{1};

  bool IsSerial() const { return g_bSerialLink.load() != 0; }
};

// The link every exchange goes through: the serial port or the Bluetooth library, chosen by
// the program's link choice at the moment of each call.
class DeviceLink {
 public:
  DeviceLink(SerialPort& com, BluetoothApi& bluetooth, LinkChoice& choice)
      : m_com(com), m_bluetooth(bluetooth), m_choice(choice) {}

  bool IsSerial() const { return m_choice.IsSerial(); }
  LinkChoice& Choice() { return m_choice; }
  SerialPort& Com() { return m_com; }
  BluetoothApi& Bluetooth() { return m_bluetooth; }

  bool LinkIsConnected();
  bool LinkWrite(std::span<const std::uint8_t> bytes);
  // Appends what arrived and returns the count. Serial: everything queued now, whatever
  // `atMost` and `wait` say, and -1 when the port state cannot be read. Bluetooth: the library's
  // count (at most `atMost` bytes are kept; 0 or less = nothing).
  int LinkRead(std::vector<std::uint8_t>& out, int atMost, int wait);

 private:
  SerialPort& m_com;
  BluetoothApi& m_bluetooth;
  LinkChoice& m_choice;
};

}  // namespace nivarel
