#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/analysed_seconds.h"
#include "analysis/spo2_artefacts.h"
#include "store/records.h"

namespace nivarel {

// The rules of a desaturation (the README gives them with their sources). The detector reads the
// usable seconds: valid SpO2 that is no artefact (spo2_artefacts.h).
// A desaturation begins at the first usable second at least kDesaturationDrop points below the
// baseline: the upper quartile of the levels held over two consecutive usable seconds (the lower
// of the two) within the kDesaturationBaselineSeconds before it, leaving out the seconds of
// desaturations and everything before a gap of more than kDesaturationGapSeconds, once there are
// at least kMinBaselinePairs of them. So a level held for a few seconds does not set it, and a
// slow drift below it carries the baseline along.
inline constexpr int kDesaturationDrop = 3;
inline constexpr int kDesaturationBaselineSeconds = 120;
inline constexpr int kMinBaselinePairs = 10;
// It ends at the first usable second back within kDesaturationRecoveryMargin points of its
// baseline, or at the peak of a recovery by kDesaturationDrop points from its lowest second when
// SpO2 falls by kDesaturationDrop again from that peak: the next one may then begin, measured
// from the highest level held since that peak.
inline constexpr int kDesaturationRecoveryMargin = 2;
// Up to kDesaturationGapSeconds seconds without a usable reading in a row leave it open; more end
// it at its last usable second, and the baseline after them is taken from the seconds that follow.
inline constexpr int kDesaturationGapSeconds = 3;
// It counts when it lasts kMinDesaturationSeconds and its nadir lies kDesaturationDrop below
// the baseline.
inline constexpr int kMinDesaturationSeconds = 10;
// A desaturation longer than kLongFallSeconds is a long fall: counted like any other, and shown
// apart in the event list so that a reader sees it.
inline constexpr int kLongFallSeconds = 120;

// One desaturation: a fall of SpO2 from the level before it, held long enough to count. Seconds
// are counted from the first sample of the recording (one sample a second).
struct Desaturation {
  int startSecond = 0;
  int durationSeconds = 0;
  int baseline = 0;  // SpO2 level the fall is measured from
  int nadir = 0;     // lowest SpO2 held over two consecutive valid seconds within the event
                     // (the lowest single second when no two are consecutive)
  int depth = 0;     // baseline - nadir, at least 3
  double areaPercentSeconds = 0.0;  // summed (baseline - SpO2) over the event's valid seconds

  bool LongFall() const { return durationSeconds > kLongFallSeconds; }

  friend bool operator==(const Desaturation&, const Desaturation&) = default;
};

// The one desaturation list of the program: clinical figures, the review page, the events CSV,
// the EDF+ annotations and the night report all take their events from here. In time order.
// Seconds the night's edits leave out count as missing.
std::vector<Desaturation> FindDesaturations(std::span<const SampleRecord> samples,
                                            const AnalysisEdits& edits = {});

// The desaturations and the nadir of a recording, from one reading of its SpO2. The nadir is the
// lowest SpO2 held over two consecutive usable seconds (the higher of the two); the lowest single
// usable second when no two are consecutive; 0 without any.
struct Spo2Findings {
  std::vector<Desaturation> desaturations;
  int nadir = 0;
  std::vector<int> artefacts;  // the valid seconds the artefact rule left out, in order
  int nadirSecond = -1;        // as Spo2NadirSecond gives it
};
Spo2Findings FindDesaturationsAndNadir(std::span<const SampleRecord> samples,
                                       const AnalysisEdits& edits = {});
// The same from each second's SpO2 as ValidSpo2Readings gives it; its artefacts are set to 0.
// `recorded`: the readings before the edits left seconds out (see UsableSpo2).
Spo2Findings FindDesaturationsAndNadir(std::span<std::uint8_t> validSpo2,
                                       std::span<const std::uint8_t> recorded = {});

// The first second that holds the nadir of the seconds `edits` leave analysed (the first of its
// two seconds); -1 without a usable one.
int Spo2NadirSecond(std::span<const SampleRecord> samples, const AnalysisEdits& edits = {});

}  // namespace nivarel
