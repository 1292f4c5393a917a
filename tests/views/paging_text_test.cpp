#include <gtest/gtest.h>

#include <limits>

#include "views/column_polyline.h"
#include "views/paging.h"
#include "views/trend_page.h"

namespace nivarel::views {
namespace {

TEST(TrendPageSamples, WholeMinutesOf89PercentOfTheWidth) {
  const struct {
    int width, samples;
  } cases[] = {{800, 660}, {1000, 840}, {761, 660}, {1920, 1680}, {68, 60}, {67, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(TrendPageSamples(c.width), c.samples) << c.width;
}

TEST(Paging, CountsAndTurns) {
  EXPECT_EQ(PageCount(1000, 660), 2);
  EXPECT_EQ(PageCount(20, 16), 2);
  EXPECT_EQ(PageCount(16, 16), 1);
  EXPECT_EQ(PageCount(0, 16), 0);
  EXPECT_EQ(PageCount(1000, 0), 0);

  const struct {
    int page, step, pageCount, down, up;
  } cases[] = {
      {8, 3, 10, 9, 5},  // stops on the last page
      {3, 3, 5, 4, 0},
      {0, 1, 1, 0, 0},  // the only page
      {4, 0, 5, 4, 4},  // step 0 stays
      {0, 1, 0, 0, 0},  // no pages
      // Sums past the ends of int.
      {2'000'000'000, 2'000'000'000, 10, 9, 0},
      {2'000'000'000, -2'000'000'000, 10, 0, std::numeric_limits<int>::max()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageAfterDown(c.page, c.step, c.pageCount), c.down) << c.page << '+' << c.step;
    EXPECT_EQ(PageAfterUp(c.page, c.step), c.up) << c.page << '-' << c.step;
  }
  EXPECT_TRUE(IsValidRollStep(0, 5));
  EXPECT_TRUE(IsValidRollStep(5, 5));
  EXPECT_FALSE(IsValidRollStep(6, 5));
  EXPECT_FALSE(IsValidRollStep(-1, 5));
}

TEST(ColumnPolyline, KeepsFirstExtremesAndLastOfEachColumn) {
  ColumnPolyline line;
  line.MoveTo({10, 50});
  for (int y : {40, 60, 45}) line.LineTo({10, y});
  line.LineTo({11, 30});
  line.LineTo({11, 30});
  line.LineTo({12, 70});
  for (int y : {20, 80, 75}) line.LineTo({12, y});
  const auto points = line.Points();
  const std::vector<Point> expected = {{10, 50}, {10, 60}, {10, 40}, {10, 45}, {11, 30},
                                       {12, 70}, {12, 20}, {12, 80}, {12, 75}};
  EXPECT_EQ(std::vector<Point>(points.begin(), points.end()), expected);
}

TEST(ColumnPolyline, EndsTheColumnAtItsLastPointFromTheFarExtreme) {
  ColumnPolyline line;
  line.MoveTo({0, 50});
  for (int y : {10, 90, 20}) line.LineTo({0, y});
  const auto points = line.Points();
  // The last point (20) is nearer the low end, so the column visits the high end last but one.
  const std::vector<Point> expected = {{0, 50}, {0, 90}, {0, 10}, {0, 20}};
  EXPECT_EQ(std::vector<Point>(points.begin(), points.end()), expected);
}

}  // namespace
}  // namespace nivarel::views
