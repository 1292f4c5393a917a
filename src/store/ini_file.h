#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "store/write_result.h"

namespace nivarel {

// A small INI file with the semantics of the classic profile functions: sections and keys match
// without regard to letter case, values are trimmed, and writing one key keeps every other line.
// Lines end in CR LF, LF or a lone CR; a write keeps the ending of the file's first line.
// A settings file holds a few short lines; anything larger than this is not one and is not read.
inline constexpr std::size_t kMaxIniFileSize = 1 << 20;
// How long a write waits for another program that holds the file's lock without changing the
// file; each writer holds it for one read and one replacement.
inline constexpr std::chrono::milliseconds kIniLockPatience{5000};

struct IniEntry {
  std::string_view key;
  std::string value;
};

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // The value's leading decimal number; `fallback` when the file, key or number is missing.
  int ReadInt(std::string_view section, std::string_view key, int fallback) const;

  // The value cut to `bufferSize` - 1 characters, as a fixed buffer of that size would hold it.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback,
                         std::size_t bufferSize) const;

  // Writes key=value, creating the file and the section when needed. A failed write leaves the
  // file as it was. Writers take turns through an advisory lock on the lock file
  // beside the file (its name + ".lock"), and each reads the file again under the lock, so
  // programs writing at once lose none of each other's keys.
  WriteResult WriteString(std::string_view section, std::string_view key,
                          std::string_view value) const;
  // Several keys of one section in one replacement of the file: all are written or none.
  WriteResult Write(std::string_view section, std::span<const IniEntry> entries) const;

 private:
  std::filesystem::path path_;
};

// Parses the leading decimal number of a profile value; false when there is none.
bool ParseLeadingInt(std::string_view text, int& value);

}  // namespace nivarel
