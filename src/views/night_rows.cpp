#include "views/night_rows.h"

#include <chrono>
#include <cstdio>

#include "analysis/clinical_fields.h"

namespace nivarel::views {
namespace {

std::string HoursMinutes(double seconds) {
  const auto minutes = static_cast<long long>(seconds / 60);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", minutes / 60, minutes % 60);
  return text;
}

std::string Decimals(std::optional<double> value, int decimals) {
  if (!value) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, *value);
  return text;
}

int DaysSinceEpoch(std::string_view date) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  if (std::sscanf(std::string(date).c_str(), "%d-%u-%u", &year, &month, &day) != 3) return 0;
  const std::chrono::sys_days days{std::chrono::year(year) / std::chrono::month(month) /
                                   std::chrono::day(day)};
  return static_cast<int>(days.time_since_epoch().count());
}

}  // namespace

NightRow MakeNightRow(std::string_view start, int samples, const FigureLookup& figure) {
  NightRow row;
  row.date = std::string(start.substr(0, 10));
  row.day = DaysSinceEpoch(row.date);
  row.recording = HoursMinutes(samples);
  row.recordingHours = samples / 3600.0;
  const auto valid = figure("validSeconds");
  row.analysed = valid ? HoursMinutes(*valid) : std::string();
  if (valid) row.analysedHours = *valid / 3600.0;
  const auto below90 = figure("below90Seconds");
  if (valid && below90 && *valid > 0) row.t90Value = 100.0 * *below90 / *valid;
  row.odi4Value = figure("odi4");
  row.nadirValue = figure("spo2Nadir");
  row.odi3Value = figure("odi3");
  row.meanSpo2Value = figure("spo2Mean");
  row.burdenValue = figure("desaturationBurden");
  row.pulseRiseValue = figure("pulseRiseIndex");
  row.odi3 = Decimals(row.odi3Value, 1);
  row.odi4 = Decimals(row.odi4Value, 1);
  row.t90 = Decimals(row.t90Value, 1);
  row.nadir = Decimals(row.nadirValue, 0);
  row.meanSpo2 = Decimals(row.meanSpo2Value, 1);
  row.burden = Decimals(row.burdenValue, 1);
  row.pulseRiseIndex = Decimals(row.pulseRiseValue, 1);
  row.withMotionValue = figure("desaturationsWithMotion");
  if (const auto events = figure("odi3Events"); row.withMotionValue && events) {
    row.withMotion = Decimals(row.withMotionValue, 0) + " of " + Decimals(events, 0);
  }
  row.severity = row.odi4Value ? std::string(OdiSeverity(*row.odi4Value)) : std::string();
  return row;
}

std::span<const NightColumn> NightColumns() {
  static constexpr NightColumn kColumns[] = {
      {"Date", &NightRow::date, nullptr},
      {"Recording", &NightRow::recording, &NightRow::recordingHours},
      {"Analysed", &NightRow::analysed, &NightRow::analysedHours},
      {"ODI3 /h", &NightRow::odi3, &NightRow::odi3Value},
      {"ODI4 /h", &NightRow::odi4, &NightRow::odi4Value},
      {"T90 %", &NightRow::t90, &NightRow::t90Value},
      {"Nadir %", &NightRow::nadir, &NightRow::nadirValue},
      {"Mean SpO2 %", &NightRow::meanSpo2, &NightRow::meanSpo2Value},
      {"Burden %\u00b7min/h", &NightRow::burden, &NightRow::burdenValue},
      {"Pulse rises /h", &NightRow::pulseRiseIndex, &NightRow::pulseRiseValue},
      {"Desat.+motion", &NightRow::withMotion, &NightRow::withMotionValue},
      {"Severity", &NightRow::severity, &NightRow::odi4Value},
  };
  return kColumns;
}

}  // namespace nivarel::views
