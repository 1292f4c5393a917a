#pragma once

#include <string>

#include "store/records.h"

namespace nivarel {

// The texts of a sample's time stamp, for pages, reports and exports. The year byte counts from
// 2000, so a full year is 2000 + the byte ("2010" for 10, "2127" for 127).

// "2010/04/10": full year, month, day.
std::string SampleDateText(const SampleRecord& sample);
// "10/04/10": the year byte as at least two digits, month, day.
std::string SampleShortDateText(const SampleRecord& sample);
// "10:05:07"
std::string SampleTimeText(const SampleRecord& sample);
// "2010/04/10" + `between` + "10:05:07".
std::string SampleDateTimeText(const SampleRecord& sample, char between);
// "2010-04-10 10:05:07", as the command line and the summaries write a clock.
std::string SampleIsoDateTimeText(const SampleRecord& sample);

// The workbook's texts of a time stamp that is no calendar date: month, day and the bare year
// byte ("04/10/10"), and the time without leading zeros ("10:5:7").
std::string SampleMonthDayYearText(const SampleRecord& sample);
std::string SampleUnpaddedTimeText(const SampleRecord& sample);

}  // namespace nivarel
