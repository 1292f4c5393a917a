#pragma once

#include <functional>
#include <optional>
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
  std::string severity;
  std::optional<double> odi4Value;
  std::optional<double> t90Value;
  std::optional<double> nadirValue;
};

// A clinical figure of the night by its name in ClinicalFields(); nullopt when it has none.
using FigureLookup = std::function<std::optional<double>(std::string_view name)>;

// The row of a night that starts at `start` ("YYYY-MM-DD hh:mm:ss") and holds `samples` seconds.
NightRow MakeNightRow(std::string_view start, int samples, const FigureLookup& figure);

}  // namespace nivarel::views
