#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// The configured page was written on the authoring machine: only its file name and the name
// of the folder holding it are kept, re-based onto the launcher folder. A value without a
// folder part, or whose folder part has no separator of its own, gives no page.
std::optional<std::string> resolvePagePath(std::string_view configured,
                                           std::string_view launcherFolder);

}  // namespace launcher
