#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace nivarel::testing {

// The whole content of a file as bytes in a string; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace nivarel::testing
