#pragma once

#include <string>
#include <string_view>

namespace launcher {

inline constexpr std::string_view kMakerName = "Nivarel";
inline constexpr std::string_view kMakerAddress = "https://nivarel.org/";

// The page shown when autorun.inf or the configured page cannot be loaded: four lines of HTML
// whose "Close" link ends the launcher.
std::string errorPageHtml();

}  // namespace launcher
