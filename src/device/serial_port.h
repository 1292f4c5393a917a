#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nivarel {

// One serial port as the device code needs it. `CCOM` is the real one; tests put a simulated
// device behind the same operations.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // True when the port is open and set to `baud`, 8 data bits, no parity, one stop bit, raw.
  virtual bool Open(const std::string& path, std::uint32_t baud) = 0;
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
  // True exactly when every byte was written within the write time limit.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Appends every byte queued now, reading again while bytes keep arriving; never waits.
  // False when the port state cannot be read (the bytes appended so far stay).
  virtual bool ReadAvailable(std::vector<std::uint8_t>& out) = 0;
  // errno of the last failed Open: EACCES when the port was refused for lack of permission,
  // EINVAL when the port refuses the data rate.
  virtual int LastOpenError() const = 0;
};

// The device path of a short port name: "/dev/" + the name; a name that already is an absolute
// path is taken as it is.
std::string PortPath(const std::string& shortName);

}  // namespace nivarel
