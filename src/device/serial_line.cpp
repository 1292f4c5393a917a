#include "device/serial_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace nivarel {
namespace {

struct RateCode {
  std::uint32_t baud;
  unsigned code;
};

// Rates with a speed code of their own are set by that code, as every driver understands it;
// any other rate goes through BOTHER.
constexpr RateCode kRates[] = {
    {1200, B1200},       {2400, B2400},       {4800, B4800},       {9600, B9600},
    {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},
    {230400, B230400},   {460800, B460800},   {500000, B500000},   {576000, B576000},
    {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {3000000, B3000000}, {4000000, B4000000},
};

unsigned SpeedCode(std::uint32_t baud) {
  for (const RateCode& rate : kRates) {
    if (rate.baud == baud) return rate.code;
  }
  return BOTHER;
}

void MakeRaw(termios2& tio) {
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
}

// Output and input at `baud`: the input bits left 0 mean "as the output".
void SetRate(termios2& tio, std::uint32_t baud) {
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= SpeedCode(baud);
  tio.c_ispeed = baud;
  tio.c_ospeed = baud;
}

}  // namespace

bool ConfigureLine(int fd, std::uint32_t baud) {
  if (baud == 0) {
    errno = EINVAL;
    return false;
  }
  termios2 tio{};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
  MakeRaw(tio);
  SetRate(tio, baud);
  if (::ioctl(fd, TCSETS2, &tio) != 0) return false;
  // A driver that cannot run the rate runs the nearest one it can and says so here.
  if (!RateGranted(baud, LineRate(fd))) {
    errno = EINVAL;
    return false;
  }
  return true;
}

std::uint32_t LineRate(int fd) {
  termios2 tio{};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return 0;
  return tio.c_ospeed;
}

bool RateGranted(std::uint32_t asked, std::uint32_t granted) {
  if (asked == 0 || granted == 0) return false;
  const std::uint64_t off = asked > granted ? asked - granted : granted - asked;
  return off * 50 <= asked;
}

}  // namespace nivarel
