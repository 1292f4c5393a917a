/*
 * Tests how the launcher turns autorun configuration text into window settings and a bridge
 * target. windowSetup reads the text through LauncherConfig::fromText and resolves file values
 * against the launcher folder; bridgeTarget does the same for the bridge entry. The cases pin the
 * defaults and how strictly each key's value is read.
 */
#include <gtest/gtest.h>

#include "launcher_setup.h"

using launcher::BorderMode;
using launcher::LauncherConfig;
using launcher::TaskMode;
using launcher::WindowPlacement;
using launcher::WindowSetup;

namespace {

// Launcher folder that every helper resolves against; the expected paths below are built on it.
const std::string kFolder = "/media/cdrom";

WindowSetup setupOf(const char* inf) {
  return launcher::windowSetup(LauncherConfig::fromText(inf), kFolder);
}

std::optional<std::string> bridgeOf(const char* inf) {
  return launcher::bridgeTarget(LauncherConfig::fromText(inf), kFolder);
}

TEST(WindowSetup, DefaultsWhenNothingIsConfigured) {
  WindowSetup setup = setupOf("[autorun]\n");
  EXPECT_EQ(setup.task, TaskMode::Normal);
  EXPECT_EQ(setup.title, "Lumadisc 2");
  EXPECT_FALSE(setup.iconPath);
  EXPECT_FALSE(setup.clientWidth);
  EXPECT_FALSE(setup.clientHeight);
  EXPECT_FALSE(setup.scrollBars);
  EXPECT_EQ(setup.border, BorderMode::Sizeable);
  EXPECT_FALSE(setup.maximized);
  EXPECT_FALSE(setup.stayOnTop);
  EXPECT_EQ(setup.placement.kind, WindowPlacement::Kind::ChosenBySystem);
  EXPECT_FALSE(setup.pagePath);
}

// Key names match in any case, but "=" must follow the key directly, so "title = My CD" names
// another key and the default stays. The value keeps its spaces unless it is wholly blank.
TEST(WindowSetup, TitleIsKeptAsWrittenUnlessItIsBlank) {
  EXPECT_EQ(setupOf("Title=My CD").title, "My CD");
  EXPECT_EQ(setupOf("title= My CD ").title, " My CD ");
  EXPECT_EQ(setupOf("title = My CD").title, "Lumadisc 2");
  EXPECT_EQ(setupOf("title=  \t").title, "Lumadisc 2");
}

// Only the exact values "1" and "2" choose a mode; anything else, a leading space included, stays
// normal.
TEST(WindowSetup, TaskChoosesTrayOrHiddenMode) {
  EXPECT_EQ(setupOf("task=1").task, TaskMode::Tray);
  EXPECT_EQ(setupOf("task=2").task, TaskMode::Hidden);
  for (const char* inf : {"task=0", "task=3", "task=x", "task= 1"}) {
    EXPECT_EQ(setupOf(inf).task, TaskMode::Normal) << inf;
  }
}

// The icon is used only when its trimmed value names autorun.ico in lower case. Its folder pieces
// are kept under the launcher folder and ".." pieces are dropped, so "..\..\autorun.ico" still
// lands in the launcher folder.
TEST(WindowSetup, IconOnlyWhenItNamesAutorunIco) {
  EXPECT_EQ(setupOf("icon=autorun.ico").iconPath, "/media/cdrom/autorun.ico");
  EXPECT_EQ(setupOf("icon= img\\autorun.ico ").iconPath, "/media/cdrom/img/autorun.ico");
  EXPECT_FALSE(setupOf("icon=disc.ico").iconPath);
  EXPECT_EQ(setupOf("icon=..\\..\\autorun.ico").iconPath, "/media/cdrom/autorun.ico");
  EXPECT_FALSE(setupOf("icon=AUTORUN.ICO").iconPath);
}

// The height is read only after a valid width, so a bad width leaves both unset, while a bad
// height leaves the width set.
TEST(WindowSetup, AnInvalidWidthAlsoSkipsTheHeight) {
  WindowSetup widthOnly = setupOf("width=640\nheight=x");
  EXPECT_EQ(widthOnly.clientWidth, 640);
  EXPECT_FALSE(widthOnly.clientHeight);
  WindowSetup both = setupOf("width=640\nheight=480");
  EXPECT_EQ(both.clientWidth, 640);
  EXPECT_EQ(both.clientHeight, 480);
  WindowSetup neither = setupOf("width=wide\nheight=480");
  EXPECT_FALSE(neither.clientWidth);
  EXPECT_FALSE(neither.clientHeight);
}

// Flag values are compared exactly: a difference in case or a trailing space reads as false.
TEST(WindowSetup, FlagsNeedTheExactValueTrue) {
  EXPECT_TRUE(setupOf("winscroll=true").scrollBars);
  EXPECT_FALSE(setupOf("winscroll=True").scrollBars);
  EXPECT_TRUE(setupOf("staytop=true").stayOnTop);
  EXPECT_FALSE(setupOf("staytop=true ").stayOnTop);
}

struct BorderCase {
  const char* inf;
  BorderMode border;
  bool maximized;
};

class Border : public testing::TestWithParam<BorderCase> {};

TEST_P(Border, ChoosesTheFrameAndMaximisesOnlyTheSizeableOne) {
  WindowSetup setup = setupOf(GetParam().inf);
  EXPECT_EQ(setup.border, GetParam().border);
  EXPECT_EQ(setup.maximized, GetParam().maximized);
}

// Border 0, a missing border and a non-numeric border all give a sizeable frame, the only frame
// that can be maximised. A number outside 0 to 3, like 7, also gives a sizeable frame but never
// maximises, and winmax needs the exact value "true".
INSTANTIATE_TEST_SUITE_P(
    Modes, Border,
    testing::Values(BorderCase{"border=0\nwinmax=true", BorderMode::Sizeable, true},
                    BorderCase{"winmax=true", BorderMode::Sizeable, true},
                    BorderCase{"border=x\nwinmax=true", BorderMode::Sizeable, true},
                    BorderCase{"border=0\nwinmax=TRUE", BorderMode::Sizeable, false},
                    BorderCase{"border=1\nwinmax=true", BorderMode::FixedSingle, false},
                    BorderCase{"border=2\nwinmax=true", BorderMode::Frameless, false},
                    BorderCase{"border=3\nwinmax=true", BorderMode::FullScreen, false},
                    BorderCase{"border=7\nwinmax=true", BorderMode::Sizeable, false}));

struct PlacementCase {
  const char* inf;
  WindowPlacement::Kind kind;
  int left = 0;
  int top = 0;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, CentreThenLeftAndTopUnlessFullScreen) {
  WindowPlacement placement = setupOf(GetParam().inf).placement;
  EXPECT_EQ(placement.kind, GetParam().kind);
  if (placement.kind == WindowPlacement::Kind::At) {
    EXPECT_EQ(placement.left, GetParam().left);
    EXPECT_EQ(placement.top, GetParam().top);
  }
}

// Centring wins over left and top. Without it, both must be valid integers, negatives included, or
// the system places the window. "center=True" is not true, so left and top apply. A full-screen
// border (3) always leaves placement to the system.
INSTANTIATE_TEST_SUITE_P(
    Rules, Placement,
    testing::Values(
        PlacementCase{"center=true\nleft=10\ntop=20", WindowPlacement::Kind::Centered},
        PlacementCase{"center=false\nleft=10\ntop=20", WindowPlacement::Kind::At, 10, 20},
        PlacementCase{"left=-4\ntop=0", WindowPlacement::Kind::At, -4, 0},
        PlacementCase{"center=false\nleft=10", WindowPlacement::Kind::ChosenBySystem},
        PlacementCase{"left=10\ntop=y", WindowPlacement::Kind::ChosenBySystem},
        PlacementCase{"center=True\nleft=1\ntop=2", WindowPlacement::Kind::At, 1, 2},
        PlacementCase{"border=3\ncenter=true", WindowPlacement::Kind::ChosenBySystem},
        PlacementCase{"border=3\nleft=10\ntop=20", WindowPlacement::Kind::ChosenBySystem}));

TEST(WindowSetup, PageIsRebasedOntoTheLauncherFolder) {
  EXPECT_EQ(setupOf("html=C:\\Work\\Disc\\html\\index.htm").pagePath,
            "/media/cdrom/html/index.htm");
  EXPECT_FALSE(setupOf("html=index.htm").pagePath);
}

TEST(WindowSetup, TheLauncherFolderIsUsedAsItIsSpelled) {
  // A Linux folder name may hold a backslash; only the CD's own paths are Windows paths.
  const std::string folder = "/media/disc\\2";
  LauncherConfig config = LauncherConfig::fromText(
      "html=.\\html\\index.htm\nicon=img\\autorun.ico\nbridge=macro:cdrompath\\setup.exe\n");
  WindowSetup setup = launcher::windowSetup(config, folder);
  EXPECT_EQ(setup.pagePath, folder + "/html/index.htm");
  EXPECT_EQ(setup.iconPath, folder + "/img/autorun.ico");
  EXPECT_EQ(launcher::bridgeTarget(config, folder), folder + "/setup.exe");
}

// target is empty when there is no bridge entry or its value is blank.
struct BridgeCase {
  const char* inf;
  std::optional<std::string> target;
};

class Bridge : public testing::TestWithParam<BridgeCase> {};

TEST_P(Bridge, NamesAFileInTheLauncherFolder) {
  EXPECT_EQ(bridgeOf(GetParam().inf), GetParam().target) << GetParam().inf;
}

// Surrounding spaces and line endings are trimmed and a leading separator is dropped. A lowercase
// "macro:cdrompath" prefix is stripped even with no separator after it, while "Macro:" is not
// recognised and stays part of the path. ".." pieces are dropped, so "..\..\bin\sh" ends up as
// bin/sh inside the launcher folder.
INSTANTIATE_TEST_SUITE_P(
    Values, Bridge,
    testing::Values(
        BridgeCase{"bridge=macro:cdrompath\\setup.exe", "/media/cdrom/setup.exe"},
        BridgeCase{"bridge=setup.exe", "/media/cdrom/setup.exe"},
        BridgeCase{"bridge=\\setup.exe", "/media/cdrom/setup.exe"},
        BridgeCase{"bridge= tools/run.sh \r\n", "/media/cdrom/tools/run.sh"},
        BridgeCase{"bridge=macro:cdrompathsetup.exe", "/media/cdrom/setup.exe"},
        BridgeCase{"bridge=Macro:cdrompath\\setup.exe", "/media/cdrom/Macro:cdrompath/setup.exe"},
        BridgeCase{"bridge=macro:cdrompath", "/media/cdrom/"},
        BridgeCase{"bridge=..\\..\\bin\\sh", "/media/cdrom/bin/sh"},
        BridgeCase{"bridge=macro:cdrompath\\tools\\..\\..\\setup.exe", "/media/cdrom/setup.exe"},
        BridgeCase{"bridge=  ", std::nullopt}, BridgeCase{"title=x", std::nullopt}));

}  // namespace
