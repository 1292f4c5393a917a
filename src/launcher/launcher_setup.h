#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launcher_config.h"

namespace launcher {

inline constexpr std::string_view kStartupTitle = "Lumadisc - Autorun";
inline constexpr std::string_view kDefaultTitle = "Lumadisc 2";

// The file the bridge entry starts, or nothing when autorun.inf has no bridge entry. The path
// may name no existing file; the launcher ends after a bridge entry either way.
std::optional<std::string> bridgeTarget(const LauncherConfig& config,
                                        std::string_view launcherFolder);

enum class TaskMode { Normal, Tray, Hidden };
enum class BorderMode { Sizeable, FixedSingle, Frameless, FullScreen };

struct WindowPlacement {
  enum class Kind { ChosenBySystem, Centered, At };
  Kind kind = Kind::ChosenBySystem;
  int left = 0;
  int top = 0;
};

// How the window is set up from autorun.inf. File existence (icon, page) is left to the caller.
struct WindowSetup {
  TaskMode task = TaskMode::Normal;
  std::string title{kDefaultTitle};
  std::optional<std::string> iconPath;
  std::optional<int> clientWidth;
  std::optional<int> clientHeight;
  bool scrollBars = false;
  BorderMode border = BorderMode::Sizeable;
  bool maximized = false;
  bool stayOnTop = false;
  WindowPlacement placement;
  std::optional<std::string> pagePath;
};

WindowSetup windowSetup(const LauncherConfig& config, std::string_view launcherFolder);

}  // namespace launcher
