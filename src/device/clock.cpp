#include "device/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace nivarel {
namespace {

// How long a cancelled wait may go on at most.
constexpr std::uint32_t kCancelSliceMs = 10;

}  // namespace

void CancellableClock::SleepMs(std::uint32_t ms) {
  while (ms > 0 && !m_cancel.load()) {
    const std::uint32_t slice = std::min(ms, kCancelSliceMs);
    m_clock.SleepMs(slice);
    ms -= slice;
  }
}

std::uint64_t SystemClock::NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMs(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace nivarel
