#include "device/device_link.h"

#include <algorithm>

namespace nivarel {

bool DeviceLink::LinkIsConnected() {
  if (IsSerial()) return m_com.IsOpen();
  return m_bluetooth.WSABT_IsConnected() != 0;
}

bool DeviceLink::LinkWrite(std::span<const std::uint8_t> bytes) {
  if (IsSerial()) return m_com.Write(bytes);
  return m_bluetooth.WSABT_SendData(bytes.data(), static_cast<int>(bytes.size())) != 0;
}

int DeviceLink::LinkRead(std::vector<std::uint8_t>& out, int atMost, int wait) {
  if (IsSerial()) {
    const std::size_t before = out.size();
    if (!m_com.ReadAvailable(out)) return -1;
    return static_cast<int>(out.size() - before);
  }
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max(atMost, 0)));
  const int count = m_bluetooth.WSABT_RecvData(buffer.data(), atMost, wait);
  if (count > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + std::min(count, atMost));
  return count;
}

}  // namespace nivarel
