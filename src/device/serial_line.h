#pragma once

#include <cstdint>

namespace nivarel {

// The settings of a serial line, through the kernel's termios2 interface, so that any data rate
// a port accepts can be set: 14 400 or 256 000 baud as well as the rates with a speed code.
// This file has its own translation unit because the kernel's terminal header cannot stand
// beside the C library's.

// Raw bytes (8 data bits, no parity, one stop bit, no echo, no translation, reads that return at
// once) at `baud`. Hardware flow control stays as found; software flow control is switched off
// because it would swallow the bytes 0x11 and 0x13 of the binary stream. False with errno EINVAL
// when the port refuses the rate or runs too far from it, else with the errno of the failed call.
bool ConfigureLine(int fd, std::uint32_t baud);

// The data rate the line runs at now; 0 when it cannot be read.
std::uint32_t LineRate(int fd);

// Whether a port asked for `asked` baud and running at `granted` still carries the device's bytes:
// the receiver of a serial frame keeps step within 2 % of the sender's rate. A rate of 0 is no
// data rate (it hangs the line up).
bool RateGranted(std::uint32_t asked, std::uint32_t granted);

}  // namespace nivarel
