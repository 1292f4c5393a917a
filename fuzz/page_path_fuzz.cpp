#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "page_path.h"
#include "text_rules.h"

// Re-bases a configured page path onto the launcher folder: the page is always the folder, one
// folder name and one file name, neither holding a separator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view configured(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> page = launcher::resolvePagePath(configured, "/cd");
  if (!page) return 0;
  if (!page->starts_with("/cd/")) __builtin_trap();
  const std::string_view rest = std::string_view(*page).substr(4);
  if (std::count_if(rest.begin(), rest.end(), launcher::isPathSeparator) != 1) __builtin_trap();
  if (rest.find('/') == std::string_view::npos) __builtin_trap();
  return 0;
}
