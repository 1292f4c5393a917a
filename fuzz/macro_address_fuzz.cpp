#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "macro_url.h"
#include "text_rules.h"

namespace {

// Folders as the launcher's table names them, one of them empty as a folder that cannot be
// obtained is.
const std::vector<launcher::KeywordFolder> kFolders = {
    {"syspath", "/usr/bin"},
    {"winpath", "/usr"},
    {"progfilepath", "/opt"},
    {"cdrompath", "/media/cdrom"},
    {"mydocpath", "/home/u/Documents"},
    {"favpath", ""},
    {"deskpath", "/home/u/Desktop"},
    {"progmenupath", "/home/u/.local/share/applications"},
};

}  // namespace

// Decodes and parses a macro address and replaces the keywords of its path: decoding never
// grows the text, a path is trimmed and keeps no Windows separator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  if (launcher::decodeAddress(address).size() > size) __builtin_trap();
  const std::optional<launcher::MacroCommand> command = launcher::parseMacroAddress(address);
  if (!command || command->kind != launcher::MacroCommand::Kind::OpenPath) return 0;
  if (launcher::trimBlanks(command->path) != command->path) __builtin_trap();
  const std::string expanded = launcher::expandKeywords(command->path, kFolders);
  if (launcher::trimBlanks(expanded) != expanded) __builtin_trap();
  if (expanded.find('\\') != std::string::npos) __builtin_trap();
  return 0;
}
