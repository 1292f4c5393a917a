#pragma once

#include <string>
#include <vector>

#include "macro_url.h"

namespace launcher {

// The Linux folders that stand for the well-known Windows folders a CD page may name, in the
// order the keywords are replaced. The README lists the mapping.
std::vector<KeywordFolder> linuxKeywordFolders(const std::string& launcherFolder);

}  // namespace launcher
