#include "store/sample_time_text.h"

#include <cstdio>

namespace nivarel {
namespace {

constexpr int kFirstYear = 2000;  // the year a year byte of 0 stands for

int FullYear(const SampleRecord& sample) {
  return kFirstYear + sample.byYear;
}

std::string ThreeFields(const char* format, int a, int b, int c) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

std::string SampleDateText(const SampleRecord& s) {
  return ThreeFields("%04d/%02d/%02d", FullYear(s), s.byMonth, s.byDay);
}

std::string SampleShortDateText(const SampleRecord& s) {
  return ThreeFields("%02d/%02d/%02d", s.byYear, s.byMonth, s.byDay);
}

std::string SampleTimeText(const SampleRecord& s) {
  return ThreeFields("%02d:%02d:%02d", s.byHour, s.byMinute, s.bySecond);
}

std::string SampleDateTimeText(const SampleRecord& s, char between) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d%c%02d:%02d:%02d", FullYear(s), s.byMonth,
                s.byDay, between, s.byHour, s.byMinute, s.bySecond);
  return text;
}

std::string SampleIsoDateTimeText(const SampleRecord& s) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", FullYear(s), s.byMonth, s.byDay,
                s.byHour, s.byMinute, s.bySecond);
  return text;
}

std::string SampleMonthDayYearText(const SampleRecord& s) {
  return ThreeFields("%02d/%02d/%d", s.byMonth, s.byDay, s.byYear);
}

std::string SampleUnpaddedTimeText(const SampleRecord& s) {
  return ThreeFields("%d:%d:%d", s.byHour, s.byMinute, s.bySecond);
}

}  // namespace nivarel
