/*
 * Maps baud rates to termios speed codes and back through one table, searched from the start in
 * both directions.
 */
#include "device/baud_rates.h"

namespace nivarel {
namespace {

struct RateCode {
  std::uint32_t baud;
  speed_t code;
};

// Only rates with a named B constant are listed, so an unlisted rate such as 250000 gives none
// from SpeedCode.
constexpr RateCode kRates[] = {
    {1200, B1200},       {2400, B2400},       {4800, B4800},       {9600, B9600},
    {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},
    {230400, B230400},   {460800, B460800},   {500000, B500000},   {576000, B576000},
    {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {3000000, B3000000}, {4000000, B4000000},
};

}  // namespace

std::optional<speed_t> SpeedCode(std::uint32_t baud) {
  for (const RateCode& rate : kRates) {
    if (rate.baud == baud) return rate.code;
  }
  return std::nullopt;
}

std::uint32_t BaudOfSpeed(speed_t code) {
  for (const RateCode& rate : kRates) {
    if (rate.code == code) return rate.baud;
  }
  return 0;
}

}  // namespace nivarel
