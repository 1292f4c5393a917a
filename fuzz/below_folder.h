#pragma once

#include <filesystem>
#include <string_view>

// True when `path` names `folder` or something below it. Compared as normalised paths, so that
// "/cd/x/../../etc" counts as the escape it is.
inline bool isBelowFolder(std::string_view path, std::string_view folder) {
  const std::filesystem::path relative =
      std::filesystem::path(path).lexically_normal().lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}
