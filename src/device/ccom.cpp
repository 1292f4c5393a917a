#include "device/ccom.h"

#include "device/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace nivarel {
namespace {

// A write may take 5 ms plus 5 ms per byte before it counts as failed.
int WriteLimitMs(std::size_t count) {
  return 5 + 5 * static_cast<int>(count);
}

}  // namespace

std::string PortPath(const std::string& shortName) {
  if (!shortName.empty() && shortName.front() == '/') return shortName;
  return "/dev/" + shortName;
}

CCOM::~CCOM() {
  Close();
}

bool CCOM::Open(const std::string& path, std::uint32_t baud) {
  Close();
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    m_nOpenError = errno;
    return false;
  }
  m_hPort = fd;
  if (::ioctl(fd, TIOCEXCL) != 0 || !ConfigureLine(fd, baud) || ::tcflush(fd, TCIOFLUSH) != 0) {
    m_nOpenError = errno;
    CloseHandle();
    return false;
  }
  m_nOpenError = 0;
  return true;
}

bool CCOM::CloseHandle() {
  const int fd = m_hPort;
  m_hPort = -1;
  ::ioctl(fd, TIOCNXCL);  // a port held open elsewhere keeps the flag after our close
  return ::close(fd) == 0;
}

bool CCOM::Close() {
  return m_hPort < 0 || CloseHandle();
}

bool CCOM::Write(std::span<const std::uint8_t> bytes) {
  if (m_hPort < 0) return false;
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(WriteLimitMs(bytes.size()));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(m_hPort, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd pfd{m_hPort, POLLOUT, 0};
    if (::poll(&pfd, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return true;
}

bool CCOM::ReadAvailable(std::vector<std::uint8_t>& out) {
  if (m_hPort < 0) return false;
  for (;;) {
    int queued = 0;
    if (::ioctl(m_hPort, FIONREAD, &queued) != 0) return false;
    if (queued <= 0) {
      // An empty queue on a port whose other end has gone is a failed read, not silence.
      pollfd pfd{m_hPort, POLLIN, 0};
      if (::poll(&pfd, 1, 0) < 0) return false;
      return (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    }
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(queued));
    const ssize_t n = ::read(m_hPort, out.data() + start, static_cast<std::size_t>(queued));
    if (n < 0) {
      out.resize(start);
      if (errno != EAGAIN && errno != EINTR) return false;
      continue;
    }
    out.resize(start + static_cast<std::size_t>(n));
  }
}

}  // namespace nivarel
