/*
 * Turns analysis results into JSON text on an output stream for the command-line tool.
 * WriteClinicalJson walks the field table from ClinicalFields() and asks ClinicalFieldJson for
 * each value. WriteSummaryJson writes one OvernightSummary object with its keys in a fixed order,
 * using JsonArray for the count arrays and EventJson for the two indexed desaturations. Exclusion
 * reasons come from the data, so they pass through JsonString to escape quotes and control
 * characters.
 */
#include "clinical_json.h"

#include <ostream>
#include <string>

#include "analysis/clinical_fields.h"
#include "cli_text.h"

namespace nivarel::cli {
namespace {

template <typename Values>
std::string JsonArray(const Values& values) {
  std::string array = "[";
  // The size test drops the comma only while the text is still the lone opening bracket. For
  // example, {3, 5} gives [3,5] and an empty range gives [].
  for (const int value : values) array += (array.size() > 1 ? "," : "") + std::to_string(value);
  return array + ']';
}

std::string EventJson(const OvernightSummary& summary, int index) {
  // A negative index becomes JSON null; any other index must lie inside summary.desaturations.
  if (index < 0) return "null";
  const Desaturation& d = summary.desaturations[static_cast<std::size_t>(index)];
  return "{\"startSecond\":" + std::to_string(d.startSecond) +
         ",\"durationSeconds\":" + std::to_string(d.durationSeconds) +
         ",\"depth\":" + std::to_string(d.depth) + '}';
}

}  // namespace

std::string ClinicalFieldJson(const ClinicalField& field, const ClinicalFigures& figures) {
  std::string text = ClinicalFieldText(field, figures);
  // An empty field text stands for a figure the night cannot have, so it becomes null instead of
  // an empty, invalid JSON value.
  return text.empty() ? "null" : text;
}

void WriteClinicalJson(std::ostream& out, const ClinicalFigures& figures) {
  // The opening brace is written before the first field and a comma before each later one, so no
  // comma trails.
  char separator = '{';
  for (const ClinicalField& field : ClinicalFields()) {
    out << separator << '"' << field.name << "\":" << ClinicalFieldJson(field, figures);
    separator = ',';
  }
  out << '}';
}

void WriteSummaryJson(std::ostream& out, const OvernightSummary& s) {
  out << "{\"periodBegin\":" << s.period.begin << ",\"periodEnd\":" << s.period.end
      << ",\"periodSeconds\":" << s.periodSeconds << ",\"analysedSeconds\":" << s.analysedSeconds
      << ",\"excluded\":[";
  for (std::size_t i = 0; i < s.excludedByReason.size(); ++i) {
    out << (i ? "," : "") << "{\"reason\":" << JsonString(s.excludedByReason[i].reason)
        << ",\"seconds\":" << s.excludedByReason[i].seconds << '}';
  }
  out << "],\"noReadingSeconds\":" << s.noReadingSeconds
      << ",\"below50Seconds\":" << s.below50Seconds << ",\"nadirSecond\":" << s.nadirSecond
      << ",\"bandSeconds\":" << JsonArray(s.bandSeconds)
      << ",\"depthCounts\":" << JsonArray(s.depthCounts)
      << ",\"durationCounts\":" << JsonArray(s.durationCounts)
      << ",\"longest\":" << EventJson(s, s.longest) << ",\"deepest\":" << EventJson(s, s.deepest)
      << ",\"prLowestHeld\":" << s.prLowestHeld << ",\"prHighestHeld\":" << s.prHighestHeld
      << ",\"pulseClassSeconds\":" << JsonArray(s.pulseClassSeconds) << '}';
}

}  // namespace nivarel::cli
