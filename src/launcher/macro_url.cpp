/*
 * Reads the addresses of macro: links. decodeAddress undoes percent and plus escapes, and
 * parseMacroAddress picks the command from the decoded, trimmed text. For path commands,
 * expandKeywords later turns keywords into folders from a table the caller supplies.
 */
#include "macro_url.h"

#include "text_rules.h"

namespace launcher {

namespace {

constexpr std::string_view kMacroPrefix = "macro:";

std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

}  // namespace

std::string decodeAddress(std::string_view address) {
  std::string decoded;
  for (size_t i = 0; i < address.size(); ++i) {
    char c = address[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c != '%') {
      decoded += c;
    } else {
      // Two characters must follow the %; e.g. "a%4" stops decoding and gives "a".
      if (i + 2 >= address.size()) break;
      std::optional<int> high = hexDigit(address[i + 1]);
      std::optional<int> low = hexDigit(address[i + 2]);
      // E.g. "%41" gives 4*16+1 = 65, and i then skips both digits.
      decoded += (high && low) ? static_cast<char>(*high * 16 + *low) : '\0';
      i += 2;
    }
  }
  return decoded;
}

std::optional<MacroCommand> parseMacroAddress(std::string_view address) {
  std::string text = trimBlanks(decodeAddress(address));
  // The comparison is case-sensitive, so "MACRO:close" stays an ordinary address.
  if (!text.starts_with(kMacroPrefix)) return std::nullopt;
  std::string word = trimBlanks(std::string_view(text).substr(kMacroPrefix.size()));
  if (word == "close") return MacroCommand{MacroCommand::Kind::Close, {}};
  if (word == "controlpanel") return MacroCommand{MacroCommand::Kind::ControlPanel, {}};
  if (word == "mycomputer") return MacroCommand{MacroCommand::Kind::MyComputer, {}};
  // Any other word, including an empty one, is taken as a path to open.
  return MacroCommand{MacroCommand::Kind::OpenPath, word};
}

std::string expandKeywords(std::string_view path, const std::vector<KeywordFolder>& table) {
  // Only the link's own separators are Windows ones; a Linux folder name may hold a backslash.
  std::string expanded = toLocalSeparators(path);
  for (const KeywordFolder& entry : table) {
    // Only the first match of each keyword is replaced, and a later keyword may match text that an
    // earlier folder inserted.
    size_t at = expanded.find(entry.keyword);
    if (at != std::string::npos) expanded.replace(at, entry.keyword.size(), entry.folder);
  }
  return trimBlanks(expanded);
}

}  // namespace launcher
