/*
 * Turns parsed autorun.inf entries into the launcher's decisions: which program a bridge entry
 * hands off to, and a WindowSetup describing the window. Small helpers each map one entry, or a
 * group of entries, to a field, and windowSetup calls them in turn. Paths go through
 * belowLauncherFolder or resolvePagePath, so they always land under the launcher folder.
 */
#include "launcher_setup.h"

#include "page_path.h"
#include "text_rules.h"

namespace launcher {

namespace {

constexpr std::string_view kCdromPrefix = "macro:cdrompath";

TaskMode taskMode(const LauncherConfig& config) {
  // A task entry that gives no number counts as 0, and any number other than 1 or 2 gives Normal.
  switch (config.number("task").value_or(0)) {
    case 1:
      return TaskMode::Tray;
    case 2:
      return TaskMode::Hidden;
    default:
      return TaskMode::Normal;
  }
}

std::string windowTitle(const LauncherConfig& config) {
  std::string title = config.value("title");
  // Only the emptiness test uses the trimmed text, so a title of only blanks falls back to
  // kDefaultTitle while any other title is kept untrimmed.
  return trimBlanks(title).empty() ? std::string(kDefaultTitle) : title;
}

std::optional<std::string> iconPath(const LauncherConfig& config, std::string_view launcherFolder) {
  std::string icon = config.trimmedValue("icon");
  // The icon is taken only when its text contains autorun.ico, with that exact letter case; e.g.
  // "icons\autorun.ico" becomes <launcherFolder>/icons/autorun.ico.
  if (icon.find("autorun.ico") == std::string::npos) return std::nullopt;
  return belowLauncherFolder(launcherFolder, icon);
}

BorderMode borderMode(int border) {
  switch (border) {
    case 1:
      return BorderMode::FixedSingle;
    case 2:
      return BorderMode::Frameless;
    case 3:
      return BorderMode::FullScreen;
    default:
      return BorderMode::Sizeable;
  }
}

WindowPlacement placement(const LauncherConfig& config) {
  // center wins over left and top, and both left and top must be numbers, else the system chooses
  // the position.
  if (config.isTrue("center")) return {WindowPlacement::Kind::Centered};
  std::optional<int> left = config.number("left");
  std::optional<int> top = config.number("top");
  if (left && top) return {WindowPlacement::Kind::At, *left, *top};
  return {};
}

}  // namespace

std::optional<std::string> bridgeTarget(const LauncherConfig& config,
                                        std::string_view launcherFolder) {
  std::string bridge = config.trimmedValue("bridge");
  if (bridge.empty()) return std::nullopt;
  std::string_view file = bridge;
  // Dropping the prefix makes the rest count from the CD root; e.g. "macro:cdrompath\setup.exe"
  // gives <launcherFolder>/setup.exe.
  if (file.starts_with(kCdromPrefix)) file.remove_prefix(kCdromPrefix.size());
  return belowLauncherFolder(launcherFolder, file);
}

WindowSetup windowSetup(const LauncherConfig& config, std::string_view launcherFolder) {
  WindowSetup setup;
  setup.task = taskMode(config);
  setup.title = windowTitle(config);
  setup.iconPath = iconPath(config, launcherFolder);
  setup.clientWidth = config.number("width");
  // A height is read only when a width is present, so clientHeight is never set without
  // clientWidth.
  if (setup.clientWidth) setup.clientHeight = config.number("height");
  setup.scrollBars = config.isTrue("winscroll");
  int border = config.number("border").value_or(0);
  setup.border = borderMode(border);
  // Only border value 0 or a missing border allows maximizing; e.g. border=4 maps to Sizeable but
  // is not maximized.
  setup.maximized = border == 0 && config.isTrue("winmax");
  setup.stayOnTop = config.isTrue("staytop");
  // Full screen leaves placement at its default, ChosenBySystem.
  if (setup.border != BorderMode::FullScreen) setup.placement = placement(config);
  setup.pagePath = resolvePagePath(config.value("html"), launcherFolder);
  return setup;
}

}  // namespace launcher
