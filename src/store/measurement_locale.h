#pragma once

#include <string>
#include <string_view>

namespace nivarel {

// The locale that decides how the user measures: the first of LC_ALL, LC_MEASUREMENT and LANG
// that is set and not empty, as the C library chooses it; empty when none is.
std::string MeasurementLocaleName();

// Whether a locale name ("language[_TERRITORY][.codeset][@modifier]") names a territory that
// measures in metric units. The United States, Liberia and Myanmar do not; a name without a
// territory ("C", "POSIX", empty) says nothing, and is not taken as metric either.
bool LocaleMeasuresInMetric(std::string_view localeName);

}  // namespace nivarel
