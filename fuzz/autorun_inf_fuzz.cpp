#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "below_folder.h"
#include "launcher_config.h"
#include "launcher_setup.h"
#include "text_rules.h"

namespace {

constexpr std::string_view kFolder = "/cd";

bool isBelowCd(const std::string& path) {
  return isBelowFolder(path, kFolder);
}

}  // namespace

// Reads every key of an autorun.inf holding the input bytes and sets up the window from it:
// every path stays below the launcher folder, every trimmed value is trimmed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const launcher::LauncherConfig config = launcher::LauncherConfig::fromText(text);
  for (std::string_view key : {"bridge", "task", "title", "icon", "width", "height", "winscroll",
                               "border", "winmax", "staytop", "center", "left", "top", "html"}) {
    const std::string value = config.value(key);
    if (value.size() > size) __builtin_trap();
    if (launcher::trimBlanks(config.trimmedValue(key)) != config.trimmedValue(key)) {
      __builtin_trap();
    }
    config.number(key);
    config.isTrue(key);
  }
  if (auto bridge = launcher::bridgeTarget(config, kFolder); bridge && !isBelowCd(*bridge)) {
    __builtin_trap();
  }
  const launcher::WindowSetup setup = launcher::windowSetup(config, kFolder);
  if (setup.pagePath && !isBelowCd(*setup.pagePath)) __builtin_trap();
  if (setup.iconPath && !isBelowCd(*setup.iconPath)) __builtin_trap();
  if (setup.clientHeight && !setup.clientWidth) __builtin_trap();
  return 0;
}
