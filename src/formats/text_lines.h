#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_source.h"

namespace nivarel {

// One line of a text file: its number (from 1), its text without the line end, whether a line
// end closed it (the last line of a file cut short has none), and whether it ran past the
// longest line the reader keeps (its text is then cut there).
struct TextLine {
  std::int64_t number = 0;
  std::string_view text;
  bool ended = false;
  bool tooLong = false;
};

// The lines of a text file one at a time, LF or CRLF, a UTF-8 byte-order mark at the start left
// out. Only the line being read is kept, and at most `longest` bytes of it: a file of any size
// costs the same memory.
class LineReader {
 public:
  LineReader(ByteSource& source, std::size_t longest);
  // The next line, valid until the next call; nullopt after the last. After a line that is too
  // long, reading stops: what follows it is not read.
  std::optional<TextLine> Next();

 private:
  bool Fill();

  ByteSource& source_;
  std::size_t longest_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  std::int64_t number_ = 0;
  std::string line_;
};

// The first line only, without its line end and a UTF-8 byte-order mark; empty for an empty
// file.
std::string_view FirstLine(std::span<const std::uint8_t> bytes);

// The fields of a comma-separated line, blanks around each taken off; a field in double quotes
// may hold commas and loses its quotes.
std::vector<std::string_view> SplitFields(std::string_view line);

}  // namespace nivarel
