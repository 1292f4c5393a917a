#include "store/string_table.h"

#include <charconv>

#include "store/file_io.h"

namespace nivarel {
namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

StringTable StringTable::Parse(std::string_view content) {
  StringTable table;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int number = 0;
    const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (error != std::errc() || next == line.data() + line.size() || *next != '=') continue;
    const std::size_t textStart = static_cast<std::size_t>(next - line.data()) + 1;
    table.overrides_[number] = Unescape(line.substr(textStart));
  }
  return table;
}

StringTable StringTable::FromFile(const std::filesystem::path& path) {
  const auto bytes = ReadRegularFile(path, kMaxStringsFileSize);
  if (!bytes) return {};
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

const StringTable& StringTable::BuiltIn() {
  static const StringTable builtIn;
  return builtIn;
}

std::string_view StringTable::Text(int number, std::string_view builtIn) const {
  const auto found = overrides_.find(number);
  return found == overrides_.end() ? builtIn : std::string_view(found->second);
}

}  // namespace nivarel
