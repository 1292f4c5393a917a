#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// "%" with two hexadecimal digits gives that byte; "%" with two other characters gives NUL;
// a "%" without two characters after it ends the text; "+" gives a blank.
std::string decodeAddress(std::string_view address);

struct MacroCommand {
  enum class Kind { Close, ControlPanel, MyComputer, OpenPath };
  Kind kind = Kind::Close;
  std::string path;  // OpenPath only: the text after "macro:", keywords not yet replaced
};

// The command of a "macro:" address, or nothing when the address is an ordinary one that the
// browser follows.
std::optional<MacroCommand> parseMacroAddress(std::string_view address);

struct KeywordFolder {
  std::string keyword;
  std::string folder;
};

// The first occurrence of each keyword, in table order, becomes its folder; the result is
// trimmed. The path's own separators become "/"; the folders are used as they are spelled.
std::string expandKeywords(std::string_view path, const std::vector<KeywordFolder>& table);

}  // namespace launcher
