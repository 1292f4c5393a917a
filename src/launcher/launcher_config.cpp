#include "launcher_config.h"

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
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    config.lines_.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return config;
}

std::string LauncherConfig::value(std::string_view key) const {
  for (const std::string& line : lines_) {
    size_t equals = line.find('=');
    if (equals != std::string::npos &&
        equalsIgnoringCase(std::string_view(line).substr(0, equals), key)) {
      return line.substr(equals + 1);
    }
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
