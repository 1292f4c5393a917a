#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/clinical_figures.h"

namespace nivarel {

// How a clinical figure is written: a whole number, a number that keeps its fraction, or a flag.
enum class FigureKind { kCount, kFraction, kFlag };

// A figure's value; none for a figure the night cannot have.
using FigureValue = std::optional<double>;

// One figure of ClinicalFigures under the name every output gives it (the JSON of `analyse`, the
// summary's columns, the library's rows). A figure a night cannot have (the desaturations with
// motion of a night without motion) has no value.
struct ClinicalField {
  std::string_view name;
  FigureKind kind;
  FigureValue (*value)(const ClinicalFigures& figures);
};

// Every clinical figure, in the order the outputs list them; a new figure is one more row here.
std::span<const ClinicalField> ClinicalFields();

// The figure as text: a count as an integer, a fraction as the shortest text that reads back as
// the same number with a fraction even when whole ("12.0"), a flag as "true" or "false"; empty
// when the figure has no value.
std::string ClinicalFieldText(const ClinicalField& field, const ClinicalFigures& figures);

// Severity of a night by its ODI4 as printed to one decimal and the cut-offs 5, 15 and 30 an
// hour: "normal", "mild", "moderate", "severe".
std::string_view OdiSeverity(double odi4);

}  // namespace nivarel
