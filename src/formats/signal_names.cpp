/*
 * Maps the signal names of other programs to SpO2, pulse or motion. NormalSignalName strips
 * bracketed units, trailing blanks and a sampling suffix, then keeps lower-case letters and
 * digits. MeaningOfName looks the result up in kKnownNames, and failing that tries again with a
 * beat-to-beat mark taken off the end. FitsUnit checks a signal's physical dimension against its
 * kind.
 */
#include "formats/signal_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace nivarel {
namespace {

struct KnownName {
  std::string_view name;  // as NormalSignalName leaves it
  SignalKind kind;
};

constexpr std::array<KnownName, 20> kKnownNames = {{
    {"spo2", SignalKind::kSpo2},
    {"sao2", SignalKind::kSpo2},
    {"sat", SignalKind::kSpo2},
    {"saturation", SignalKind::kSpo2},
    {"oxygensaturation", SignalKind::kSpo2},
    {"o2sat", SignalKind::kSpo2},
    {"o2saturation", SignalKind::kSpo2},
    {"oxygenlevel", SignalKind::kSpo2},
    {"aspo2", SignalKind::kSpo2},
    {"pulse", SignalKind::kPulse},
    {"pr", SignalKind::kPulse},
    {"hr", SignalKind::kPulse},
    {"heartrate", SignalKind::kPulse},
    {"pulserate", SignalKind::kPulse},
    {"apulse", SignalKind::kPulse},
    {"motion", SignalKind::kMotion},
    {"movement", SignalKind::kMotion},
    {"move", SignalKind::kMotion},
    {"activity", SignalKind::kMotion},
    {"actigraphy", SignalKind::kMotion},
}};

// As normalisation leaves them: "B-B" becomes "bb".
constexpr std::array<std::string_view, 3> kBeatToBeatMarks = {"beattobeat", "bb", "beat"};

bool IsDigitChar(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string LowerCase(std::string_view text) {
  std::string lower;
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "SpO2.1s" and "Pulse_3Hz": the sampling suffix after a dot, an underscore or a blank.
std::string_view WithoutSamplingSuffix(std::string_view text) {
  // "SpO2.1s": the mark is at 4, "1s" has one digit and unit "s", so "SpO2" is left. In "SpO2 B-B"
  // the blank is found, but "b-b" has no digits, so nothing is cut. A mark at position 0 is
  // ignored so a name is never emptied.
  const auto mark = text.find_last_of("._ ");
  if (mark == std::string_view::npos || mark == 0) return text;
  const std::string lower = LowerCase(text.substr(mark + 1));
  std::size_t digits = 0;
  while (digits < lower.size() && (IsDigitChar(lower[digits]) || lower[digits] == '.')) ++digits;
  const std::string_view unit = std::string_view(lower).substr(digits);
  return digits > 0 && (unit == "s" || unit == "hz") ? text.substr(0, mark) : text;
}

}  // namespace

std::string NormalSignalName(std::string_view text) {
  // Cut at whichever bracket comes first; with neither, both finds give npos and the whole text
  // stays.
  text = text.substr(0, std::min(text.find('('), text.find('[')));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  text = WithoutSamplingSuffix(text);
  std::string name;
  for (const char c : LowerCase(text)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

namespace {

std::optional<SignalKind> KindOf(std::string_view name) {
  // An EDF label holds 16 characters: "Oxygen saturation" arrives as "Oxygen saturatio".
  constexpr std::size_t kShortestCut = 12;
  // Exact match, or, for names of 12 characters or more, the start of a known name. "Oxygen
  // saturatio" normalises to "oxygensaturatio" (15) and matches "oxygensaturation". Short names
  // must match exactly, so "sa" does not become "sao2".
  const auto known = std::find_if(kKnownNames.begin(), kKnownNames.end(), [&](const KnownName& k) {
    return k.name == name || (name.size() >= kShortestCut && k.name.starts_with(name));
  });
  if (known == kKnownNames.end()) return std::nullopt;
  return known->kind;
}

std::string TrimmedLower(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return LowerCase(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

SignalName MeaningOfName(std::string_view text) {
  const std::string name = NormalSignalName(text);
  if (const auto kind = KindOf(name)) return {kind, false};
  // "SpO2 B-B" normalises to "spo2bb", which ends in "bb"; the "spo2" left gives SpO2,
  // beat-to-beat. A motion name with such a mark is not accepted.
  for (const std::string_view mark : kBeatToBeatMarks) {
    if (!name.ends_with(mark)) continue;
    const auto kind = KindOf(std::string_view(name).substr(0, name.size() - mark.size()));
    if (kind && *kind != SignalKind::kMotion) return {kind, true};
  }
  return {};
}

bool FitsUnit(SignalKind kind, std::string_view text) {
  const std::string unit = TrimmedLower(text);
  // A signal with no unit fits any kind.
  if (unit.empty()) return true;
  switch (kind) {
    case SignalKind::kSpo2:
      return unit == "%" || unit == "percent" || unit == "%spo2" || unit == "%sat";
    case SignalKind::kPulse:
      return unit == "bpm" || unit == "/min" || unit == "1/min" || unit == "min-1" ||
             unit == "beats/min" || unit == "b/min" || unit == "/m";
    case SignalKind::kMotion:
      return true;
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

}  // namespace nivarel
