#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bluetooth/spp_device.h"

namespace nivarel::bluetooth {

// Where the library finds devices and connects to one; BlueZ on the system bus in the program,
// a socket pair in tests.
class DeviceSource {
 public:
  virtual ~DeviceSource() = default;
  virtual Outcome<std::vector<SppDevice>> PairedSerialDevices() = 0;
  // A connected stream socket to the device's serial port, owned by the caller. While it waits
  // it calls `keepResponsive` now and then.
  virtual Outcome<int> Connect(const SppDevice& device,
                               const std::function<void()>& keepResponsive) = 0;
};

// BlueZ over the system D-Bus: the devices from its object manager, the connection through a
// registered serial-port profile. The bus stays open while a connection lives.
class Bluez final : public DeviceSource {
 public:
  Bluez();
  ~Bluez() override;
  Bluez(const Bluez&) = delete;
  Bluez& operator=(const Bluez&) = delete;

  Outcome<std::vector<SppDevice>> PairedSerialDevices() override;
  Outcome<int> Connect(const SppDevice& device,
                       const std::function<void()>& keepResponsive) override;

  struct Bus;

 private:
  std::string OpenBus();
  std::string RegisterProfile();
  Outcome<int> AwaitConnection(const SppDevice& device,
                               const std::function<void()>& keepResponsive);

  std::unique_ptr<Bus> m_bus;
};

}  // namespace nivarel::bluetooth
