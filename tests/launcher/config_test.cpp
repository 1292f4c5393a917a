/*
 * Tests LauncherConfig's reading of autorun.inf text and launcher::parseWholeNumber through tables
 * of cases. Each ValueCase parses its text with fromText and asks value(key). The cases fix the
 * key rule: names match in any letter case, only at the start of a line with "=" right after them,
 * and the first match wins. Values keep their blanks and any further "="; section headers change
 * nothing; CR, LF and CRLF all end a line; and a missing key gives an empty value.
 */
#include <gtest/gtest.h>

#include "launcher_config.h"
#include "text_rules.h"

using launcher::LauncherConfig;

namespace {

// One row of the table: the file text, the key asked for, and the value expected.
struct ValueCase {
  const char* text;
  const char* key;
  const char* expected;
};

class ConfigValue : public testing::TestWithParam<ValueCase> {};

TEST_P(ConfigValue, FindsTheFirstLineWhoseNameMatches) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(LauncherConfig::fromText(c.text).value(c.key), c.expected);
}

// "title = My CD" and " title=My CD" give "", since a blank before "=" or before the name stops
// the match; "a=1\r\rb=2" shows an empty line between two CRs is skipped.
INSTANTIATE_TEST_SUITE_P(
    KeyRule, ConfigValue,
    testing::Values(
        ValueCase{"[autorun]\r\nTitle=My CD\r\n", "title", "My CD"},
        ValueCase{"title = My CD\n", "title", ""}, ValueCase{" title=My CD\n", "title", ""},
        ValueCase{"title= My CD \n", "title", " My CD "},
        ValueCase{"TITLE=first\ntitle=second\n", "title", "first"},
        ValueCase{"html=a=b\n", "html", "a=b"}, ValueCase{"title\nwidth=5\n", "title", ""},
        ValueCase{"[other]\nwidth=5", "WIDTH", "5"}, ValueCase{"a=1\rb=2\rc=3", "b", "2"},
        ValueCase{"a=1\r\n\r\nb=2\n\nc=3\r", "c", "3"}, ValueCase{"a=1\r\rb=2", "a", "1"},
        ValueCase{"title=\n", "title", ""}, ValueCase{"", "title", ""},
        ValueCase{"=value\n", "", "value"}));

// Only the exact, untrimmed text "true" counts; a different case, a blank, "1" or a missing key is
// false.
TEST(ConfigFlags, TrueIsExactAndUntrimmed) {
  LauncherConfig config =
      LauncherConfig::fromText("a=true\nb=True\nc=true \nd= true\ne=TRUE\nf=1\n");
  EXPECT_TRUE(config.isTrue("a"));
  for (const char* key : {"b", "c", "d", "e", "f", "missing"}) {
    EXPECT_FALSE(config.isTrue(key)) << key;
  }
}

TEST(ConfigFlags, TrimmedValueDropsBlanksAndTabs) {
  // Unlike value, trimmedValue strips blanks and tabs from both ends.
  LauncherConfig config = LauncherConfig::fromText("bridge= \t setup.exe \t\n");
  EXPECT_EQ(config.trimmedValue("bridge"), "setup.exe");
}

struct NumberCase {
  const char* text;
  std::optional<int> expected;
};

class WholeNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumber, AcceptsOnlyASignedDecimalInteger) {
  EXPECT_EQ(launcher::parseWholeNumber(GetParam().text), GetParam().expected)
      << '"' << GetParam().text << '"';
}

// The value must fit an int: 2147483647 is accepted and 2147483648 gives nullopt. At most one sign
// and at least one digit are allowed, so "+-5", "++5" and "-" are refused, as are blanks, hex and
// fractions.
INSTANTIATE_TEST_SUITE_P(
    Numbers, WholeNumber,
    testing::Values(NumberCase{"640", 640}, NumberCase{"-5", -5}, NumberCase{"+7", 7},
                    NumberCase{"0", 0}, NumberCase{"2147483647", 2147483647},
                    NumberCase{"2147483648", std::nullopt}, NumberCase{"", std::nullopt},
                    NumberCase{"x", std::nullopt}, NumberCase{" 5", std::nullopt},
                    NumberCase{"5 ", std::nullopt}, NumberCase{"5x", std::nullopt},
                    NumberCase{"+-5", std::nullopt}, NumberCase{"++5", std::nullopt},
                    NumberCase{"-", std::nullopt}, NumberCase{"0x10", std::nullopt},
                    NumberCase{"1.5", std::nullopt}));

}  // namespace
