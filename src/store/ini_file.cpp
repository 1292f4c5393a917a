#include "store/ini_file.h"

#include <sys/stat.h>
#include <cerrno>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "store/file_io.h"
#include "store/file_lock.h"

namespace nivarel {
namespace {

std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Lines without their line endings: CR LF, LF and a lone CR each end a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    const bool crLf = text.substr(end, 2) == "\r\n";
    text.remove_prefix(end + (crLf ? 2 : 1));
  }
  return lines;
}

// The line ending a written file keeps: that of its first line; LF for a new file.
std::string_view LineEnding(std::string_view text) {
  const auto end = text.find_first_of("\r\n");
  if (end == std::string_view::npos || text[end] == '\n') return "\n";
  return text.substr(end, 2) == "\r\n" ? "\r\n" : "\r";
}

std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsKeyLine(std::string_view line, std::string_view key) {
  const auto equals = line.find('=');
  return equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key);
}

// Where a key's line is (or where the section is) within the file's lines.
struct KeyPosition {
  std::optional<std::size_t> sectionLine;
  std::optional<std::size_t> keyLine;
  std::size_t sectionEnd = 0;  // one past the last non-blank line of the section
};

KeyPosition FindKey(const std::vector<std::string_view>& lines, std::string_view section,
                    std::string_view key) {
  KeyPosition found;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionName(lines[i])) {
      if (inSection) break;
      inSection = SameName(*name, section) && !found.sectionLine;
      if (inSection) found.sectionLine = i, found.sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (!Trim(lines[i]).empty()) found.sectionEnd = i + 1;
    if (!found.keyLine && IsKeyLine(lines[i], key)) found.keyLine = i;
  }
  return found;
}

std::optional<std::string> ReadValue(const std::filesystem::path& path, std::string_view section,
                                     std::string_view key) {
  auto text = ReadRegularFile(path, kMaxIniFileSize);
  if (!text) return std::nullopt;
  const std::string_view all(reinterpret_cast<const char*>(text->data()), text->size());
  const auto lines = SplitLines(all);
  const auto position = FindKey(lines, section, key);
  if (!position.keyLine) return std::nullopt;
  const std::string_view line = lines[*position.keyLine];
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// The file's text with key=value set in `section`, every other line kept.
std::string WithKey(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value) {
  const std::string_view newline = LineEnding(text);
  const auto lines = SplitLines(text);
  const auto position = FindKey(lines, section, key);
  const std::string keyLine = std::string(key) + "=" + std::string(value);

  std::vector<std::string> out(lines.begin(), lines.end());
  if (position.keyLine) {
    out[*position.keyLine] = keyLine;
  } else if (position.sectionLine) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(position.sectionEnd), keyLine);
  } else {
    out.push_back("[" + std::string(section) + "]");
    out.push_back(keyLine);
  }
  std::string joined;
  for (const auto& line : out) (joined += line) += newline;
  return joined;
}

// What tells one version of the file from the next: every write replaces it by a new file.
std::optional<std::pair<ino_t, std::int64_t>> FileVersion(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::pair(info.st_ino,
                   std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec);
}

// Waits for the lock as long as its holders make progress: a program that keeps writing the
// file is waited for, one that holds the lock without changing the file is given up on.
std::optional<FileLock> LockForWriting(const std::filesystem::path& path) {
  for (;;) {
    const auto seen = FileVersion(path);
    if (auto lock = FileLock::Acquire(LockFileFor(path), kIniLockPatience)) return lock;
    if (FileVersion(path) == seen) return std::nullopt;
  }
}

}  // namespace

bool ParseLeadingInt(std::string_view text, int& value) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long magnitude = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    magnitude = std::min<long long>(magnitude * 10 + (c - '0'), 1LL + INT_MAX);
    ++digits;
  }
  if (digits == 0) return false;
  const long long signedValue = negative ? -magnitude : magnitude;
  value = static_cast<int>(std::clamp<long long>(signedValue, INT_MIN, INT_MAX));
  return true;
}

int IniFile::ReadInt(std::string_view section, std::string_view key, int fallback) const {
  int value = fallback;
  if (auto text = ReadValue(path_, section, key); text && ParseLeadingInt(*text, value)) {
    return value;
  }
  return fallback;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback, std::size_t bufferSize) const {
  std::string value = ReadValue(path_, section, key).value_or(std::string(fallback));
  if (bufferSize == 0) return {};
  if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
  return value;
}

WriteResult IniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) const {
  const IniEntry entry{key, std::string(value)};
  return Write(section, std::span(&entry, 1));
}

WriteResult IniFile::Write(std::string_view section, std::span<const IniEntry> entries) const {
  // The file is read again under the lock, so a key another program wrote meanwhile stays.
  const auto lock = LockForWriting(path_);
  if (!lock) return WriteResult::Failure(errno);
  const auto old = ReadRegularFile(path_, kMaxIniFileSize);
  // What cannot be read (a FIFO, a device, a huge file) is not replaced by one line either.
  if (std::error_code error; !old && std::filesystem::exists(path_, error)) {
    return WriteResult::Failure(EINVAL);
  }
  std::string text = old ? std::string(old->begin(), old->end()) : std::string();
  for (const IniEntry& entry : entries) text = WithKey(text, section, entry.key, entry.value);
  return WriteFileReplacing(path_, text);
}

}  // namespace nivarel
