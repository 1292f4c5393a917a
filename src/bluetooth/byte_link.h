#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace nivarel::bluetooth {

// Bytes to and from the device over one connected stream socket. One thread may send while
// another receives; a hang-up, a reset or a failed write marks the link down for good.
class ByteLink {
 public:
  explicit ByteLink(int fd);  // takes ownership of `fd`
  ByteLink(const ByteLink&) = delete;
  ByteLink& operator=(const ByteLink&) = delete;
  ~ByteLink();

  // True when every byte was written.
  bool Send(std::span<const std::uint8_t> bytes);
  // The bytes read into `buffer`, waiting at most `waitMs` for the first of them; 0 when none
  // came or the link is down.
  int Receive(std::span<std::uint8_t> buffer, int waitMs);
  // True while the link can carry data: not hung up, or hung up with bytes still to read.
  bool IsConnected();
  // Ends the link; a thread waiting in Receive returns at once.
  void Shut();

 private:
  void MarkDown() { m_bConnected.store(false); }

  const int m_fd;
  std::atomic<bool> m_bConnected{true};
};

}  // namespace nivarel::bluetooth
