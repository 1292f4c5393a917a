#pragma once

#include <fstream>
#include <string>

namespace nivarel {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it is not there.
inline long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

}  // namespace nivarel
