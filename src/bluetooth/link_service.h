#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "bluetooth/bluez.h"
#include "bluetooth/byte_link.h"
#include "bluetooth/user_interface.h"

namespace nivarel::bluetooth {

// The state behind the library's five functions: the device choice, the connection and the byte
// link. Choose and Reconnect run on the caller's thread; while a download runs, one thread may
// send while another receives and asks for the link state.
class LinkService {
 public:
  // `configuredAddress` reads the address setting when a device is chosen.
  LinkService(DeviceSource& source, UserInterface& ui,
              std::function<std::string()> configuredAddress);

  // Finds, picks and connects a device; 1 when the link is up, 0 after a message or a cancel.
  int Choose();
  // 1 while the link can carry data.
  int IsConnected();
  int Send(const std::uint8_t* bytes, int count);
  // Bytes placed in `buffer`, waiting at most `waitMs` milliseconds; 0 when none came.
  int Receive(std::uint8_t* buffer, int atMost, int waitMs);

 private:
  std::shared_ptr<ByteLink> Current() const;

  DeviceSource& m_source;
  UserInterface& m_ui;
  std::function<std::string()> m_configuredAddress;
  mutable std::mutex m_mutex;
  std::shared_ptr<ByteLink> m_link;  // the link a call works on stays alive until it returns
};

}  // namespace nivarel::bluetooth
