/*
 * Carries bytes over one socket that ByteLink owns and closes. Send writes without blocking and
 * polls only when the buffer is full. Receive polls, then reads what is there, and IsConnected
 * checks for a hang-up without waiting. They share the atomic connected flag: once MarkDown clears
 * it, nothing sets it again.
 */
#include "bluetooth/byte_link.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace nivarel::bluetooth {
namespace {

// Longest wait for room in the socket's send buffer before a write counts as failed.
constexpr int kSendWaitMs = 5000;

bool HungUp(short revents) {
  return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int PendingBytes(int fd) {
  int count = 0;
  return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

ByteLink::ByteLink(int fd) : m_fd(fd) {}

ByteLink::~ByteLink() {
  ::close(m_fd);
}

bool ByteLink::Send(std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!m_bConnected.load()) return false;
    const ssize_t n =
        ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    pollfd pfd{m_fd, POLLOUT, 0};
    // Only a full send buffer is worth waiting for; any other error, no room within 5 s, or a
    // hang-up while waiting ends the link.
    if (errno != EAGAIN || ::poll(&pfd, 1, kSendWaitMs) <= 0 || HungUp(pfd.revents)) {
      MarkDown();
      return false;
    }
  }
  return true;
}

int ByteLink::Receive(std::span<std::uint8_t> buffer, int waitMs) {
  if (buffer.empty() || !m_bConnected.load()) return 0;
  pollfd pfd{m_fd, POLLIN, 0};
  int ready = 0;
  do {
    // A negative wait becomes 0, a single check, not poll's endless wait.
    ready = ::poll(&pfd, 1, waitMs < 0 ? 0 : waitMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return 0;
  if (!(pfd.revents & POLLIN)) {
    if (HungUp(pfd.revents)) MarkDown();
    return 0;
  }
  const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
  if (n > 0) return static_cast<int>(n);
  // A zero-byte read means the peer closed the stream.
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) MarkDown();
  return 0;
}

bool ByteLink::IsConnected() {
  if (!m_bConnected.load()) return false;
  pollfd pfd{m_fd, 0, 0};
  // A hung-up socket still counts as connected while unread bytes remain.
  if (::poll(&pfd, 1, 0) > 0 && HungUp(pfd.revents) && PendingBytes(m_fd) == 0) MarkDown();
  return m_bConnected.load();
}

void ByteLink::Shut() {
  MarkDown();
  ::shutdown(m_fd, SHUT_RDWR);
}

}  // namespace nivarel::bluetooth
