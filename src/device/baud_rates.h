#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace nivarel {

// The terminal interface's speed codes for the rates a port can be set to.
std::optional<speed_t> SpeedCode(std::uint32_t baud);
// The rate of a speed code; 0 for a code without a rate.
std::uint32_t BaudOfSpeed(speed_t code);

}  // namespace nivarel
