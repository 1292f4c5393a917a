#include "store/sample_time_text.h"

#include <gtest/gtest.h>

namespace nivarel {
namespace {

TEST(SampleTimeText, EveryFormOfAStamp) {
  struct Case {
    SampleRecord sample;
    const char* date;
    const char* shortDate;
    const char* time;
    const char* dateTime;
    const char* monthDayYear;
    const char* unpaddedTime;
  };
  const Case cases[] = {
      {{.byYear = 10, .byMonth = 5, .byDay = 28, .byHour = 7, .byMinute = 3, .bySecond = 9},
       "2010/05/28",
       "10/05/28",
       "07:03:09",
       "2010/05/28-07:03:09",
       "05/28/10",
       "7:3:9"},
      {{.byYear = 5, .byMonth = 1, .byDay = 2, .byHour = 0, .byMinute = 0, .bySecond = 0},
       "2005/01/02",
       "05/01/02",
       "00:00:00",
       "2005/01/02-00:00:00",
       "01/02/5",
       "0:0:0"},
      // A year byte past 99 still counts from 2000.
      {{.byYear = 127, .byMonth = 12, .byDay = 31, .byHour = 23, .byMinute = 59, .bySecond = 59},
       "2127/12/31",
       "127/12/31",
       "23:59:59",
       "2127/12/31-23:59:59",
       "12/31/127",
       "23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateTime);
    EXPECT_EQ(SampleDateText(c.sample), c.date);
    EXPECT_EQ(SampleShortDateText(c.sample), c.shortDate);
    EXPECT_EQ(SampleTimeText(c.sample), c.time);
    EXPECT_EQ(SampleDateTimeText(c.sample, '-'), c.dateTime);
    EXPECT_EQ(SampleMonthDayYearText(c.sample), c.monthDayYear);
    EXPECT_EQ(SampleUnpaddedTimeText(c.sample), c.unpaddedTime);
  }
}

}  // namespace
}  // namespace nivarel
