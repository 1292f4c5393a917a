#include "formats/text_lines.h"

namespace nivarel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

std::vector<TextLine> SplitLines(std::span<const std::uint8_t> bytes) {
  std::string_view text = TextOf(bytes);
  std::vector<TextLine> lines;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const bool ended = end != std::string_view::npos;
    const std::string_view line = ended ? text.substr(0, end) : text;
    lines.push_back({++number, WithoutCarriageReturn(line), ended});
    text.remove_prefix(ended ? end + 1 : text.size());
  }
  return lines;
}

std::string_view FirstLine(std::span<const std::uint8_t> bytes) {
  const std::string_view text = TextOf(bytes);
  return WithoutCarriageReturn(text.substr(0, text.find('\n')));
}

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
