#include "views/review_time.h"

#include <gtest/gtest.h>

namespace nivarel::views {
namespace {

SampleRecord At(int year, int month, int day, int hour, int minute, int second) {
  SampleRecord s;
  s.byYear = static_cast<std::uint8_t>(year - 2000);
  s.byMonth = static_cast<std::uint8_t>(month);
  s.byDay = static_cast<std::uint8_t>(day);
  s.byHour = static_cast<std::uint8_t>(hour);
  s.byMinute = static_cast<std::uint8_t>(minute);
  s.bySecond = static_cast<std::uint8_t>(second);
  return s;
}

ReviewClock ClockFrom(const SampleRecord& first) {
  return ClockOf(std::span<const SampleRecord>(&first, 1));
}

TEST(ReviewClockTest, ClockAndDateRunOnAcrossMidnightMonthsAndYears) {
  const ReviewClock newYear = ClockFrom(At(2010, 12, 31, 23, 59, 30));
  EXPECT_EQ(ClockText(newYear, 0), "23:59:30");
  EXPECT_EQ(ClockText(newYear, 31), "00:00:01");
  EXPECT_EQ(ClockDateText(newYear, 29), "2010/12/31");
  EXPECT_EQ(ClockDateText(newYear, 30), "2011/01/01");
  const ReviewClock leap = ClockFrom(At(2012, 2, 28, 22, 0, 0));
  EXPECT_EQ(ClockDateText(leap, 2 * 3600), "2012/02/29");
  EXPECT_EQ(ClockDateText(leap, 26 * 3600), "2012/03/01");
  EXPECT_EQ(HourMinuteText(leap, 26 * 3600 + 59), "00:00");
  EXPECT_EQ(ClockOf({}), ReviewClock{});
}

TEST(ReviewClockTest, LengthsAndElapsedTimeReadAsAClinicianSaysThem) {
  EXPECT_EQ(DurationText(8 * 3600 + 12 * 60), "8 h 12 min");
  EXPECT_EQ(DurationText(8 * 3600 + 12 * 60 + 59), "8 h 12 min");
  EXPECT_EQ(DurationText(3600), "1 h");
  EXPECT_EQ(DurationText(1800), "30 min");
  EXPECT_EQ(DurationText(150), "2 min 30 s");
  EXPECT_EQ(DurationText(45), "45 s");
  EXPECT_EQ(ElapsedText(3725), "1:02:05");
  EXPECT_EQ(ElapsedText(0), "0:00:00");
}

TEST(ReviewTicks, TicksFallOnWholeClockStepsAndDatesMarkTheNewDay) {
  const ReviewClock clock = ClockFrom(At(2010, 5, 28, 23, 48, 20));
  // 20 minutes over 800 columns at 90 columns a label: five-minute steps.
  const std::vector<TimeTick> ticks = TimeTicks(clock, 0, 1200, 800, 90);
  ASSERT_EQ(ticks.size(), 4u);
  const char* times[] = {"23:50", "23:55", "00:00", "00:05"};
  const char* dates[] = {"2010/05/28", "", "2010/05/29", ""};
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].time, times[i]);
    EXPECT_EQ(ticks[i].date, dates[i]);
  }
  EXPECT_EQ(ticks[0].second, 100);
  EXPECT_EQ(ticks[2].second, 700);

  // Ten minutes from the same start stay before midnight: no dates.
  for (const TimeTick& tick : TimeTicks(clock, 0, 600, 800, 90)) EXPECT_EQ(tick.date, "");
}

TEST(ReviewTicks, TheStepGrowsWithTheSpanAndShowsSecondsBelowAMinute) {
  const ReviewClock clock = ClockFrom(At(2010, 5, 28, 22, 0, 0));
  const std::vector<TimeTick> shortSpan = TimeTicks(clock, 0, 120, 1800, 90);
  ASSERT_GE(shortSpan.size(), 2u);
  EXPECT_EQ(shortSpan[1].time, "22:00:10");
  const std::vector<TimeTick> night = TimeTicks(clock, 0, 8 * 3600, 900, 90);
  ASSERT_EQ(night.size(), 8u);
  EXPECT_EQ(night[1].time, "23:00");
  EXPECT_EQ(night[2].date, "2010/05/29");
  EXPECT_TRUE(TimeTicks(clock, 0, 0, 1800, 90).empty());
}

TEST(ReviewGoToTime, ClockTimesAndElapsedTimesFindTheirSecond) {
  const ReviewClock clock = ClockFrom(At(2010, 5, 28, 22, 0, 0));
  const int night = 8 * 3600 + 12 * 60;
  EXPECT_EQ(ParseGoToTime("23:30", clock, night), 5400);
  EXPECT_EQ(ParseGoToTime(" 01:15:30 ", clock, night), 3 * 3600 + 15 * 60 + 30);
  EXPECT_EQ(ParseGoToTime("22:00", clock, night), 0);
  EXPECT_EQ(ParseGoToTime("+1:30", clock, night), 5400);
  EXPECT_EQ(ParseGoToTime("+0:00:07", clock, night), 7);
  for (const char* refused : {"21:59", "06:12", "+8:12", "25:00", "1:60", "12", "abc", "", "+",
                              "1:2:3:4", "-1:00", "1:00x"}) {
    EXPECT_EQ(ParseGoToTime(refused, clock, night), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace nivarel::views
