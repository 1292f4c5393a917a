/*
 * Finds the locale that governs measurement in the environment, and decides from a locale name's
 * territory code whether that territory is metric; the name the first call returns is the kind of
 * text the second one parses.
 */
#include "store/measurement_locale.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace nivarel {

namespace {
// Territories whose locales measure in inches and pounds (LC_MEASUREMENT "US").
constexpr std::array<std::string_view, 3> kNonMetricTerritories = {"US", "LR", "MM"};
}  // namespace

std::string MeasurementLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool LocaleMeasuresInMetric(std::string_view localeName) {
  const std::size_t underscore = localeName.find('_');
  if (underscore == std::string_view::npos) return false;
  std::string_view territory = localeName.substr(underscore + 1);
  // The codeset and modifier are cut off, so "en_GB.UTF-8@euro" leaves "GB": two letters, not in
  // the non-metric list, and so metric.
  territory = territory.substr(0, territory.find_first_of(".@"));
  if (territory.size() != 2) return false;
  std::string upper;
  for (const char c : territory) {
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) return false;
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const std::string_view nonMetric : kNonMetricTerritories) {
    if (upper == nonMetric) return false;
  }
  return true;
}

}  // namespace nivarel
