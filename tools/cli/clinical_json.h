#pragma once

#include <iosfwd>
#include <string>

#include "analysis/clinical_fields.h"
#include "analysis/clinical_figures.h"
#include "analysis/overnight_summary.h"

namespace nivarel::cli {

// One figure as a JSON value: null when the night cannot have it.
std::string ClinicalFieldJson(const ClinicalField& field, const ClinicalFigures& figures);

// The clinical figures as one JSON object, named and written as ClinicalFields() lists them.
void WriteClinicalJson(std::ostream& out, const ClinicalFigures& figures);

// What the night report's summary pages print beyond the clinical figures (which are on the same
// seconds), in seconds and counts, as one JSON object; seconds are counted from the first sample.
void WriteSummaryJson(std::ostream& out, const OvernightSummary& summary);

}  // namespace nivarel::cli
