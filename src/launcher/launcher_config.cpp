#include "launcher_config.h"

#include <algorithm>

#include "text_rules.h"

namespace launcher {

namespace {

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

LauncherConfig LauncherConfig::fromText(std::string_view text) {
  LauncherConfig config;
  config.text_ = text;
  return config;
}

std::string LauncherConfig::value(std::string_view key) const {
  // Lines are found afresh for each key, so a file of millions of lines costs no more memory
  // than its text. The empty line between CR and LF holds no "=" and never matches.
  std::string_view text = text_;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::string_view line = text.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals != std::string_view::npos && equalsIgnoringCase(line.substr(0, equals), key)) {
      return std::string(line.substr(equals + 1));
    }
    start = end + 1;
  }
  return {};
}

std::string LauncherConfig::trimmedValue(std::string_view key) const {
  return trimBlanks(value(key));
}

std::optional<int> LauncherConfig::number(std::string_view key) const {
  return parseWholeNumber(value(key));
}

bool LauncherConfig::isTrue(std::string_view key) const {
  return value(key) == "true";
}

}  // namespace launcher
