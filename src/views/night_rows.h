#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nivarel::views {

// One night as the Nights table and the patient report show it: texts ready to print, and the
// numbers the charts draw (nullopt: the night has no such figure).
struct NightRow {
  std::string date;       // "YYYY-MM-DD" of its start
  int day = 0;            // days since 1970-01-01 of its start: the charts' time axis
  std::string recording;  // "h:mm"
  std::string analysed;   // "h:mm" of valid analysed time
  std::string odi3;
  std::string odi4;
  std::string t90;  // percent of analysed time below 90 %
  std::string nadir;
  std::string meanSpo2;
  std::string burden;
  std::string pulseRiseIndex;
  std::string withMotion;  // "3 of 40" desaturations overlap motion; empty without motion
  std::string severity;
  // The numbers behind the texts, for sorting and charts.
  std::optional<double> recordingHours;
  std::optional<double> analysedHours;
  std::optional<double> odi3Value;
  std::optional<double> odi4Value;
  std::optional<double> t90Value;
  std::optional<double> nadirValue;
  std::optional<double> meanSpo2Value;
  std::optional<double> burdenValue;
  std::optional<double> pulseRiseValue;
  std::optional<double> withMotionValue;
};

// A column of the Nights table: its header, its text and the number it sorts by (none: the text;
// severity sorts by the ODI4 it comes from).
struct NightColumn {
  std::string_view header;
  const std::string NightRow::*text;
  std::optional<double> NightRow::*value;
};

// The Nights table's columns in their order: date, recording time, analysed time, ODI3, ODI4, T90,
// held nadir, mean SpO2, burden, pulse-rise index, desaturations with motion, severity.
std::span<const NightColumn> NightColumns();

// A clinical figure of the night by its name in ClinicalFields(); nullopt when it has none.
using FigureLookup = std::function<std::optional<double>(std::string_view name)>;

// The row of a night that starts at `start` ("YYYY-MM-DD hh:mm:ss") and holds `samples` seconds.
NightRow MakeNightRow(std::string_view start, int samples, const FigureLookup& figure);

}  // namespace nivarel::views
