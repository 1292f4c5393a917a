/*
 * Tests the launcher's address handling. decodeAddress turns percent escapes and plus signs into
 * bytes. parseMacroAddress decodes an address and then reads a "macro:" command from it.
 * expandKeywords replaces folder keywords in a Windows-style path using a table of keyword and
 * folder pairs, and linuxKeywordFolders builds that table for a given disc folder. Each table of
 * cases pins one function's handling of broken escapes, letter case and stray spaces.
 */
#include <gtest/gtest.h>

#include "keyword_folders.h"
#include "macro_url.h"

using launcher::MacroCommand;

namespace {

// One decoding case: the raw address and the exact bytes expected back, held as std::string so a
// case can contain zero bytes.
struct DecodeCase {
  std::string address;
  std::string decoded;
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, FollowsThePercentAndPlusRules) {
  EXPECT_EQ(launcher::decodeAddress(GetParam().address), GetParam().decoded);
}

// Hex digits are read in either case. An escape with non-hex digits still uses up two characters
// and yields a zero byte, so "%%41" reads "%4" as one escape and leaves "1". An escape cut short
// at the end of the address is dropped, as "abc%4" giving "abc" shows.
INSTANTIATE_TEST_SUITE_P(Rules, Decode,
                         testing::Values(DecodeCase{"setup%20disk", "setup disk"},
                                         DecodeCase{"%41%6a%6A", "Ajj"}, DecodeCase{"a+b", "a b"},
                                         DecodeCase{"%2B", "+"},
                                         DecodeCase{"%zzX", std::string("\0X", 2)},
                                         DecodeCase{"%%41", std::string("\0"
                                                                        "1",
                                                                        2)},
                                         DecodeCase{"abc%4", "abc"}, DecodeCase{"abc%", "abc"},
                                         DecodeCase{"%5Cx%5c", "\\x\\"},
                                         DecodeCase{"plain", "plain"}, DecodeCase{"", ""}));

// kind is empty when the address is not a macro at all; path is compared only when a command comes
// back.
struct MacroCase {
  const char* address;
  std::optional<MacroCommand::Kind> kind;
  const char* path;
};

class ParseMacro : public testing::TestWithParam<MacroCase> {};

TEST_P(ParseMacro, RecognisesOnlyTheExactPrefix) {
  std::optional<MacroCommand> command = launcher::parseMacroAddress(GetParam().address);
  ASSERT_EQ(command.has_value(), GetParam().kind.has_value()) << GetParam().address;
  if (!command) return;
  EXPECT_EQ(command->kind, *GetParam().kind) << GetParam().address;
  EXPECT_EQ(command->path, GetParam().path) << GetParam().address;
}

// Decoding comes before the prefix check, so "macro%3Aclose" is a Close command, and spaces around
// the command, whether from "%20" or "+", are ignored. The prefix and the command names are
// case-sensitive: "MACRO:close" is no macro, and "macro:Close" falls through to OpenPath with
// "Close" as its path. The prefix must start the address, and an empty command is an OpenPath with
// an empty path.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseMacro,
    testing::Values(MacroCase{"macro:close", MacroCommand::Kind::Close, ""},
                    MacroCase{"macro: close", MacroCommand::Kind::Close, ""},
                    MacroCase{"macro:%20close%20", MacroCommand::Kind::Close, ""},
                    MacroCase{"+macro:close+", MacroCommand::Kind::Close, ""},
                    MacroCase{"macro:controlpanel", MacroCommand::Kind::ControlPanel, ""},
                    MacroCase{"macro:mycomputer", MacroCommand::Kind::MyComputer, ""},
                    MacroCase{"macro:Close", MacroCommand::Kind::OpenPath, "Close"},
                    MacroCase{"macro:cdrompath%5Csetup%20disk%5Csetup.exe",
                              MacroCommand::Kind::OpenPath, "cdrompath\\setup disk\\setup.exe"},
                    MacroCase{"macro:", MacroCommand::Kind::OpenPath, ""},
                    MacroCase{"MACRO:close", std::nullopt, ""},
                    MacroCase{"xmacro:close", std::nullopt, ""},
                    MacroCase{"macro%3Aclose", MacroCommand::Kind::Close, ""},
                    MacroCase{"http://example.com/macro:close", std::nullopt, ""},
                    MacroCase{"file:///media/cdrom/index.htm", std::nullopt, ""}));

// Keywords in the order linuxKeywordFolders returns them; favpath maps to an empty folder to show
// what an empty folder does to a path.
const std::vector<launcher::KeywordFolder> kTable = {
    {"syspath", "/usr/bin"}, {"winpath", "/usr"},        {"progfilepath", "/opt"},
    {"cdrompath", "/cd"},    {"mydocpath", "/h/Docs"},   {"favpath", ""},
    {"deskpath", "/h/Desk"}, {"progmenupath", "/h/apps"}};

struct ExpandCase {
  const char* path;
  const char* expanded;
};

class Expand : public testing::TestWithParam<ExpandCase> {};

TEST_P(Expand, ReplacesTheFirstOccurrenceOfEachKeywordInTableOrder) {
  EXPECT_EQ(launcher::expandKeywords(GetParam().path, kTable), GetParam().expanded);
}

// Backslashes become slashes, and only the first occurrence of each keyword is replaced, matching
// case exactly. Traced: "winpath\syspath" gets "/usr/bin" for syspath and "/usr" for winpath and
// keeps the separator between them, giving "/usr//usr/bin". An empty favpath leaves "/site.url",
// and "favpath " comes out empty, so the result is also trimmed.
INSTANTIATE_TEST_SUITE_P(
    Keywords, Expand,
    testing::Values(ExpandCase{"cdrompath\\readme.txt", "/cd/readme.txt"},
                    ExpandCase{"cdrompath\\a\\cdrompath.txt", "/cd/a/cdrompath.txt"},
                    ExpandCase{"progfilepath", "/opt"},
                    ExpandCase{"deskpath\\x mydocpath\\y", "/h/Desk/x /h/Docs/y"},
                    ExpandCase{"winpath\\syspath", "/usr//usr/bin"},
                    ExpandCase{"progmenupath\\a.desktop", "/h/apps/a.desktop"},
                    ExpandCase{"favpath\\site.url", "/site.url"}, ExpandCase{"favpath ", ""},
                    ExpandCase{"CDROMPATH\\x", "CDROMPATH/x"},
                    ExpandCase{"/tmp/plain file", "/tmp/plain file"},
                    ExpandCase{"docs\\readme.txt", "docs/readme.txt"}));

// A backslash inside a folder from the table is kept; only the path's own separators become
// slashes.
TEST(ExpandKeywords, UsesTheFoldersAsTheyAreSpelled) {
  EXPECT_EQ(launcher::expandKeywords("cdrompath\\a\\b.txt", {{"cdrompath", "/media/disc\\2"}}),
            "/media/disc\\2/a/b.txt");
}

TEST(LinuxKeywordFolders, FollowTheTableOrderWithFixedSystemFolders) {
  std::vector<launcher::KeywordFolder> folders = launcher::linuxKeywordFolders("/media/cd");
  std::vector<std::string> keywords;
  for (const auto& entry : folders) keywords.push_back(entry.keyword);
  EXPECT_EQ(keywords,
            (std::vector<std::string>{"syspath", "winpath", "progfilepath", "cdrompath",
                                      "mydocpath", "favpath", "deskpath", "progmenupath"}));
  EXPECT_EQ(folders[0].folder, "/usr/bin");
  EXPECT_EQ(folders[1].folder, "/usr");
  EXPECT_EQ(folders[2].folder, "/opt");
  EXPECT_EQ(folders[3].folder, "/media/cd");
  EXPECT_EQ(folders[5].folder, "");
  // Entries 4, 6 and 7 are the user folders, which this test does not pin to exact values; only
  // their shape is checked, absolute and with no trailing slash.
  for (size_t user : {4u, 6u, 7u}) {
    EXPECT_TRUE(folders[user].folder.starts_with("/")) << folders[user].keyword;
    EXPECT_FALSE(folders[user].folder.ends_with("/")) << folders[user].keyword;
  }
}

}  // namespace
