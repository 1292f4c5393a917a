#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "below_folder.h"
#include "page_path.h"
#include "text_rules.h"

// Re-bases a configured page path onto the launcher folder: the page stays in the folder and is
// at most one folder name and one file name below it, neither of them "." or "..".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view configured(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> page = launcher::resolvePagePath(configured, "/cd");
  if (!page) return 0;
  if (!page->starts_with("/cd/") || !isBelowFolder(*page, "/cd")) __builtin_trap();
  const std::string_view rest = std::string_view(*page).substr(4);
  if (std::count_if(rest.begin(), rest.end(), launcher::isPathSeparator) > 1) __builtin_trap();
  for (const auto& part : std::filesystem::path(rest)) {
    if (part == "." || part == "..") __builtin_trap();
  }
  return 0;
}
