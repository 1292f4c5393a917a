#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "store/messages.h"

namespace nivarel {

// A text the program shows: its string number and its built-in text.
struct NumberedText {
  int number = 0;
  std::string_view builtIn;
};

// A strings file holds a few hundred short lines; a larger file is not read.
inline constexpr std::size_t kMaxStringsFileSize = 1 << 20;

// The texts the program shows, by their string number: the built-in text unless the strings
// file overrides that number. One table is read at start-up and handed to whatever builds text.
class StringTable {
 public:
  StringTable() = default;

  // The strings file: one "NUMBER=text" a line, UTF-8; "\n" in a text stands for a line break
  // and "\\" for a backslash; blank lines and lines starting with '#' are skipped, as are lines
  // that do not start with a number and '='.
  static StringTable Parse(std::string_view content);
  // The table of the file at `path`; a missing or unreadable file overrides nothing.
  static StringTable FromFile(const std::filesystem::path& path);

  std::string_view Text(int number, std::string_view builtIn) const;
  std::string_view Text(MessageId id) const {
    return Text(static_cast<int>(id), DefaultMessageText(id));
  }
  std::string_view Text(NumberedText text) const { return Text(text.number, text.builtIn); }

  // The table without a strings file.
  static const StringTable& BuiltIn();

  bool empty() const { return overrides_.empty(); }

 private:
  std::map<int, std::string> overrides_;
};

// The strings file the program reads beside itself.
inline constexpr const char* kStringsFileName = "NivarelStrings.txt";

}  // namespace nivarel
