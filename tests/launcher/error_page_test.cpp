/*
 * Checks the fixed HTML of the launcher's error page line by line. linesOf splits it on newlines,
 * and the test requires exactly four lines: white page setup, the bold message in Verdana, a maker
 * link opening a new window, and a Close link using macro:close.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "error_page.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // getline drops each '\n', and a trailing newline adds no empty last line.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(ErrorPage, FourLinesWithMessageMakerAndCloseLink) {
  std::vector<std::string> lines = linesOf(launcher::errorPageHtml());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].starts_with("<html><body bgcolor=\"white\" text=\"#999999\""));
  EXPECT_NE(lines[1].find("<b>Error Loading Page Content...</b>"), std::string::npos);
  EXPECT_NE(lines[1].find("face=\"Verdana\""), std::string::npos);
  EXPECT_NE(lines[2].find("Nivarel"), std::string::npos);
  EXPECT_NE(lines[2].find("href=\"https://nivarel.org/\" target=\"_blank\""), std::string::npos);
  EXPECT_NE(lines[3].find("<a href=\"macro:close\">Close</a>"), std::string::npos);
  EXPECT_TRUE(lines[3].ends_with("</td></tr></table></body></html>"));
}

}  // namespace
