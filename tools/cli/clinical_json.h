#pragma once

#include <iosfwd>

#include "analysis/clinical_figures.h"

namespace nivarel::cli {

// The clinical figures as one JSON object, named and written as ClinicalFields() lists them.
void WriteClinicalJson(std::ostream& out, const ClinicalFigures& figures);

}  // namespace nivarel::cli
