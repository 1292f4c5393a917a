#pragma once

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

// Monotonic time and real sleeps.
class SystemClock final : public Clock {
 public:
  std::uint64_t NowMs() override;
  void SleepMs(std::uint32_t ms) override;
};

}  // namespace nivarel
