#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "analysis/desaturations.h"

namespace nivarel {

// A second has motion when its level lies above kMotionThreshold. The levels are the recorder's
// own, uncalibrated scale and a still hand records 0, so any movement it records counts: the count
// only points the reader to events worth a look, and a missed one is the costlier mistake.
inline constexpr int kMotionThreshold = 0;
// A movement shows in the reading only after the oximeter's averaging time (up to about 8 s) and
// the ring file's records last 2 or 4 s, so motion this many seconds before a desaturation is its
// motion too.
inline constexpr int kMotionLeadSeconds = 10;

// Whether any second of the desaturation, or of the kMotionLeadSeconds before it, has motion.
// `motion` holds one level a second from the recording's first second.
bool OverlapsMotion(const Desaturation& desaturation, std::span<const std::uint8_t> motion);

// How many of the desaturations overlap motion; nullopt when the night records no motion.
std::optional<int> DesaturationsWithMotion(std::span<const Desaturation> desaturations,
                                           std::span<const std::uint8_t> motion);

}  // namespace nivarel
