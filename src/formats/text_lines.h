#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace nivarel {

// One line of a text file: its number (from 1), its text without the line end, and whether a
// line end closed it (the last line of a file cut short has none).
struct TextLine {
  int number = 0;
  std::string_view text;
  bool ended = false;
};

// The lines of a text file, LF or CRLF, a UTF-8 byte-order mark at the start left out. The
// views point into `bytes`.
std::vector<TextLine> SplitLines(std::span<const std::uint8_t> bytes);

// The first line only, as SplitLines gives it; empty for an empty file.
std::string_view FirstLine(std::span<const std::uint8_t> bytes);

// The fields of a comma-separated line, blanks around each taken off; a field in double quotes
// may hold commas and loses its quotes.
std::vector<std::string_view> SplitFields(std::string_view line);

}  // namespace nivarel
