#pragma once

#include <iosfwd>

#include "analysis/clinical_figures.h"

namespace nivarel::cli {

// The clinical figures as one JSON object; means, median, area and indexes keep their fraction.
void WriteClinicalJson(std::ostream& out, const ClinicalFigures& figures);

}  // namespace nivarel::cli
