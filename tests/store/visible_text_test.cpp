#include "store/visible_text.h"

#include <gtest/gtest.h>

namespace nivarel {
namespace {

TEST(VisibleText, ShowsWhatWouldHideOrSteerTheTextAndKeepsTheRest) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "Ward 3 (ttyUSB0)", "Ward 3 (ttyUSB0)"},
      {"other scripts", "Jos\u00E9 \u05D0\u05D1 \u6F22\u5B57 \U0001F600",
       "Jos\u00E9 \u05D0\u05D1 \u6F22\u5B57 \U0001F600"},
      {"terminal escape",
       "a\x1B]0;owned\x07"
       "b\x1B[2J",
       "a\\u001B]0;owned\\u0007b\\u001B[2J"},
      {"right-to-left override", "night\u202Etxt.exe", "night\\u202Etxt.exe"},
      {"isolates and marks", "\u2066a\u2069\u200Fb\u061C", "\\u2066a\\u2069\\u200Fb\\u061C"},
      {"invisible characters", "a\u200Bb\uFEFF", "a\\u200Bb\\uFEFF"},
      {"C1 control", "a\u009Bb", "a\\u009Bb"},
      {"delete and tab", "a\x7F\tb", "a\\u007F\\u0009b"},
      {"line breaks", "one\ntwo\r\nthree\rfour\u2028five",
       "one\u23CEtwo\u23CEthree\u23CEfour\u23CEfive"},
      {"not UTF-8", "caf\xE9 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",
       "caf\\xE9 \\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80 \\xE2\\x82"},
      {"NUL", std::string("a\0b", 3), "a\\u0000b"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.name;
}

TEST(VisibleText, AMessageOfSeveralLinesKeepsItsLineBreaks) {
  EXPECT_EQ(VisibleText("Can't open\r\nrow: <b>\x1B[31m</b>\n", LineBreaks::kKept),
            "Can't open\nrow: <b>\\u001B[31m</b>\n");
}

}  // namespace
}  // namespace nivarel
