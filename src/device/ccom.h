#pragma once

#include "device/serial_port.h"

namespace nivarel {

// A serial port on the POSIX terminal interface: a USB-serial cable, an rfcomm port or a
// pseudo-terminal alike. Reads never wait; writes are bounded by 5 ms + 5 ms per byte.
class CCOM final : public SerialPort {
 public:
  CCOM() = default;
  CCOM(const CCOM&) = delete;
  CCOM& operator=(const CCOM&) = delete;
  ~CCOM() override;

  bool Open(const std::string& path, std::uint32_t baud) override;
  bool Close() override;
  bool IsOpen() const override { return m_hPort >= 0; }
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool ReadAvailable(std::vector<std::uint8_t>& out) override;
  int LastOpenError() const override { return m_nOpenError; }

 private:
  bool CloseHandle();

  int m_hPort = -1;
  int m_nOpenError = 0;
};

}  // namespace nivarel
