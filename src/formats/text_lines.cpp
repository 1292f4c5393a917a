/*
 * Splits text into lines and fields. LineReader reads its source in 64 KiB chunks, skips a UTF-8
 * byte-order mark at the very start, and gathers each line in line_ across chunk boundaries.
 * FirstLine does the same for bytes already in memory, and SplitFields cuts one line at commas,
 * honouring double quotes.
 */
#include "formats/text_lines.h"

#include <cstring>

namespace nivarel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kLineChunk = 64 * 1024;

std::string_view TextOf(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

LineReader::LineReader(ByteSource& source, std::size_t longest)
    : source_(source), longest_(longest), buffer_(kLineChunk) {}

bool LineReader::Fill() {
  at_ = 0;
  filled_ = source_.Read(buffer_);
  // started_ limits the byte-order-mark test to the first chunk. Fill is false at the end of the
  // source or when the chunk held nothing past the mark.
  if (!started_) {
    started_ = true;
    if (std::string_view(reinterpret_cast<const char*>(buffer_.data()), filled_)
            .starts_with(kByteOrderMark)) {
      at_ = kByteOrderMark.size();
    }
  }
  return at_ < filled_;
}

std::optional<TextLine> LineReader::Next() {
  if (stopped_) return std::nullopt;
  line_.clear();
  bool begun = false;
  // When no newline is in the chunk, its rest is appended and the loop fills the next chunk. begun
  // makes a file ending in "\n" give no extra empty line.
  while (at_ < filled_ || Fill()) {
    begun = true;
    const char* from = reinterpret_cast<const char*>(buffer_.data()) + at_;
    const auto* newline = static_cast<const char*>(std::memchr(from, '\n', filled_ - at_));
    const std::size_t size = newline ? static_cast<std::size_t>(newline - from) : filled_ - at_;
    // With longest 10 and a 15-byte line, the first 10 bytes come back marked tooLong, and
    // stopped_ makes every later call return nullopt.
    if (line_.size() + size > longest_) {
      line_.append(from, longest_ - line_.size());
      stopped_ = true;
      return TextLine{++number_, line_, false, true};
    }
    line_.append(from, size);
    at_ += size;
    if (newline) {
      // Steps past the '\n'. The returned view points into line_, so it holds only until the next
      // call.
      ++at_;
      return TextLine{++number_, WithoutCarriageReturn(line_), true, false};
    }
  }
  if (!begun) return std::nullopt;
  return TextLine{++number_, WithoutCarriageReturn(line_), false, false};
}

std::string_view FirstLine(std::span<const std::uint8_t> bytes) {
  const std::string_view text = TextOf(bytes);
  return WithoutCarriageReturn(text.substr(0, text.find('\n')));
}

// ` "a,b" , c` gives "a,b" and "c". Text after a closing quote up to the next comma is dropped. An
// unclosed quote runs to the end of the line. An empty line gives one empty field, and a trailing
// comma gives a final empty field.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (true) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = 0;
    std::string_view field;
    if (at < line.size() && line[at] == '"') {
      const auto close = line.find('"', at + 1);
      const std::size_t stop = close == std::string_view::npos ? line.size() : close;
      field = line.substr(at + 1, stop - at - 1);
      end = line.find(',', stop);
    } else {
      end = line.find(',', at);
      field = Trimmed(line.substr(at, end == std::string_view::npos ? end : end - at));
    }
    fields.push_back(field);
    if (end == std::string_view::npos) return fields;
    at = end + 1;
  }
}

}  // namespace nivarel
