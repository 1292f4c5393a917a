#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// `relative` (Windows or Linux separators) below `launcherFolder`, which stands for the root of
// the CD as a drive root did on Windows: "." parts go, and ".." never leads above the folder.
// A relative text that is empty or ends in a separator gives a path ending in "/".
std::string belowLauncherFolder(std::string_view launcherFolder, std::string_view relative);

// The configured page was written on the authoring machine: only its file name and the name
// of the folder holding it are kept, re-based onto the launcher folder. A value without a
// folder part, or whose folder part has no separator of its own, gives no page.
std::optional<std::string> resolvePagePath(std::string_view configured,
                                           std::string_view launcherFolder);

}  // namespace launcher
