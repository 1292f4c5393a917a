/*
 * Tests resolvePagePath, which keeps only a configured page's file name and the folder holding it
 * and puts them under the launcher folder, whatever drive or folders came before.
 */
#include <gtest/gtest.h>

#include "page_path.h"

namespace {

// page is empty when no page can be made from the configured value.
struct PageCase {
  const char* configured;
  std::optional<std::string> page;
};

class PagePath : public testing::TestWithParam<PageCase> {};

TEST_P(PagePath, KeepsTheFileAndTheFolderHoldingIt) {
  EXPECT_EQ(launcher::resolvePagePath(GetParam().configured, "/media/cdrom"), GetParam().page)
      << GetParam().configured;
}

// Both separators count, empty pieces are skipped, and a holding folder of "." or ".." is dropped.
// A value needs a piece before the holding folder: "html\index.htm" and "index.htm" give nothing,
// while ".\html\index.htm" keeps html.
INSTANTIATE_TEST_SUITE_P(
    Values, PagePath,
    testing::Values(PageCase{"C:\\Work\\Disc\\html\\index.htm", "/media/cdrom/html/index.htm"},
                    PageCase{".\\html\\index.htm", "/media/cdrom/html/index.htm"},
                    PageCase{"./html/index.htm", "/media/cdrom/html/index.htm"},
                    PageCase{"C:\\Work/menu\\start page.htm", "/media/cdrom/menu/start page.htm"},
                    PageCase{"a\\b\\\\index.htm", "/media/cdrom/b/index.htm"},
                    PageCase{"x\\html\\", "/media/cdrom/html/"},
                    PageCase{"x\\..\\menu.htm", "/media/cdrom/menu.htm"},
                    PageCase{"x\\.\\menu.htm", "/media/cdrom/menu.htm"},
                    PageCase{"html\\index.htm", std::nullopt},
                    PageCase{"\\index.htm", std::nullopt}, PageCase{"index.htm", std::nullopt},
                    PageCase{"", std::nullopt}));

}  // namespace
