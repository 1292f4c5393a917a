#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bluetooth/bluez.h"
#include "bluetooth/user_interface.h"

namespace nivarel::bluetooth::test {

inline SppDevice Oximeter(const std::string& address, const std::string& name = "Oximeter") {
  return {"/org/bluez/hci0/dev_" + address, address, name, "/org/bluez/hci0", true};
}

// Devices as given; a connection is one end of a fresh socket pair, the other end kept here.
class PairSource final : public DeviceSource {
 public:
  ~PairSource() override {
    for (int fd : peers) ::close(fd);
  }
  Outcome<std::vector<SppDevice>> PairedSerialDevices() override { return devices; }
  Outcome<int> Connect(const SppDevice& device,
                       const std::function<void()>& keepResponsive) override {
    keepResponsive();
    connected.push_back(device.address);
    if (!connectError.empty()) return {-1, connectError};
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return {-1, "no socket pair"};
    peers.push_back(fds[1]);
    return {fds[0], {}};
  }
  int Peer() const { return peers.back(); }

  Outcome<std::vector<SppDevice>> devices;
  std::string connectError;
  std::vector<std::string> connected;  // addresses, in order
  std::vector<int> peers;
};

// Records what the library tells; picks `pick` when asked (none = Cancel).
class RecordingInterface final : public UserInterface {
 public:
  void Tell(const std::string& message) override { told.push_back(message); }
  bool CanChoose() const override { return canChoose; }
  std::optional<std::size_t> Choose(const std::vector<SppDevice>& devices,
                                    std::size_t preselected) override {
    offered = devices.size();
    offeredPreselected = preselected;
    return pick;
  }
  void BeginWait(const std::string& text) override { waits.push_back("begin " + text); }
  void KeepResponsive() override { waits.push_back("responsive"); }
  void EndWait() override { waits.push_back("end"); }

  bool canChoose = false;
  std::optional<std::size_t> pick;
  std::vector<std::string> told;
  std::vector<std::string> waits;  // the wait shown around a connection, step by step
  std::size_t offered = 0;
  std::size_t offeredPreselected = 0;
};

}  // namespace nivarel::bluetooth::test
