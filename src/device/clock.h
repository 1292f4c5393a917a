#pragma once

#include <atomic>
#include <cstdint>

namespace nivarel {

// Every wait of the device code goes through a clock, so tests of retries and silences can run
// on a clock that only pretends to wait.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() = 0;
  virtual void SleepMs(std::uint32_t ms) = 0;

  void SleepUntil(std::uint64_t deadlineMs) {
    const std::uint64_t now = NowMs();
    if (deadlineMs > now) SleepMs(static_cast<std::uint32_t>(deadlineMs - now));
  }
};

// A clock whose sleeps end early once `cancel` is raised: a long wait (a port search, a delete's
// acknowledgement) gives way within one slice of the underlying clock.
class CancellableClock final : public Clock {
 public:
  CancellableClock(Clock& clock, const std::atomic<bool>& cancel)
      : m_clock(clock), m_cancel(cancel) {}
  std::uint64_t NowMs() override { return m_clock.NowMs(); }
  void SleepMs(std::uint32_t ms) override;

 private:
  Clock& m_clock;
  const std::atomic<bool>& m_cancel;
};

// Monotonic time and real sleeps.
class SystemClock final : public Clock {
 public:
  std::uint64_t NowMs() override;
  void SleepMs(std::uint32_t ms) override;
};

}  // namespace nivarel
