#include "analysis/clinical_fields.h"

#include <array>
#include <charconv>

namespace nivarel {
namespace {

#define NIVAREL_FIGURE(member, kind)                                                \
  ClinicalField {                                                                   \
#member, kind, [](const ClinicalFigures& f) -> FigureValue { return f.member; } \
  }

constexpr std::array kClinicalFields = {
    NIVAREL_FIGURE(validSeconds, FigureKind::kCount),
    NIVAREL_FIGURE(invalidSeconds, FigureKind::kCount),
    NIVAREL_FIGURE(spo2Nadir, FigureKind::kCount),
    NIVAREL_FIGURE(spo2Mean, FigureKind::kFraction),
    NIVAREL_FIGURE(spo2Median, FigureKind::kFraction),
    NIVAREL_FIGURE(prMin, FigureKind::kCount),
    NIVAREL_FIGURE(prMean, FigureKind::kFraction),
    NIVAREL_FIGURE(prMax, FigureKind::kCount),
    NIVAREL_FIGURE(below90Seconds, FigureKind::kCount),
    NIVAREL_FIGURE(atOrBelow88Seconds, FigureKind::kCount),
    NIVAREL_FIGURE(below80Seconds, FigureKind::kCount),
    NIVAREL_FIGURE(homeOxygenRule, FigureKind::kFlag),
    NIVAREL_FIGURE(area90, FigureKind::kFraction),
    NIVAREL_FIGURE(odi3Events, FigureKind::kCount),
    NIVAREL_FIGURE(odi3, FigureKind::kFraction),
    NIVAREL_FIGURE(odi4Events, FigureKind::kCount),
    NIVAREL_FIGURE(odi4, FigureKind::kFraction),
    NIVAREL_FIGURE(desaturationBurden, FigureKind::kFraction),
    NIVAREL_FIGURE(below50Seconds, FigureKind::kCount),
    NIVAREL_FIGURE(artefactSeconds, FigureKind::kCount),
    NIVAREL_FIGURE(longFalls, FigureKind::kCount),
    NIVAREL_FIGURE(pulseRiseEvents, FigureKind::kCount),
    NIVAREL_FIGURE(pulseRiseIndex, FigureKind::kFraction),
    NIVAREL_FIGURE(desaturationsWithMotion, FigureKind::kCount),
};

#undef NIVAREL_FIGURE

}  // namespace

std::span<const ClinicalField> ClinicalFields() {
  return kClinicalFields;
}

std::string ClinicalFieldText(const ClinicalField& field, const ClinicalFigures& figures) {
  const FigureValue figure = field.value(figures);
  if (!figure) return {};
  const double value = *figure;
  switch (field.kind) {
    case FigureKind::kCount:
      return std::to_string(static_cast<long long>(value));
    case FigureKind::kFlag:
      return value != 0.0 ? "true" : "false";
    case FigureKind::kFraction:
      break;
  }
  char text[32];
  std::string number(text, std::to_chars(text, text + sizeof text, value).ptr);
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  return number;
}

std::string_view OdiSeverity(double odi4) {
  // Judged as printed to one decimal, so that 14.96 shown as "15.0" is moderate wherever it is
  // shown: the value is read back from the same text.
  char text[32];
  const char* const end =
      std::to_chars(text, text + sizeof text, odi4, std::chars_format::fixed, 1).ptr;
  double shown = odi4;
  std::from_chars(text, end, shown);
  if (shown < 5) return "normal";
  if (shown < 15) return "mild";
  if (shown < 30) return "moderate";
  return "severe";
}

}  // namespace nivarel
