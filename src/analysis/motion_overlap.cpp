/*
 * Counts the desaturations that coincide with motion, reading one motion level a second and
 * checking each desaturation's seconds plus a lead-in before it.
 */
#include "analysis/motion_overlap.h"

#include <algorithm>

namespace nivarel {

bool OverlapsMotion(const Desaturation& desaturation, std::span<const std::uint8_t> motion) {
  const auto seconds = static_cast<long long>(motion.size());
  const long long begin = std::clamp<long long>(
      static_cast<long long>(desaturation.startSecond) - kMotionLeadSeconds, 0, seconds);
  // Clamping keeps both bounds inside the motion span, with end never below begin: a start at
  // second 4 reads from second 0, and a start past the end reads nothing.
  const long long end = std::clamp<long long>(
      static_cast<long long>(desaturation.startSecond) + desaturation.durationSeconds, begin,
      seconds);
  return std::any_of(motion.begin() + begin, motion.begin() + end,
                     [](std::uint8_t level) { return level > kMotionThreshold; });
}

std::optional<int> DesaturationsWithMotion(std::span<const Desaturation> desaturations,
                                           std::span<const std::uint8_t> motion) {
  if (motion.empty()) return std::nullopt;
  return static_cast<int>(
      std::count_if(desaturations.begin(), desaturations.end(),
                    [&](const Desaturation& d) { return OverlapsMotion(d, motion); }));
}

}  // namespace nivarel
