#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/analysed_seconds.h"
#include "store/records.h"

namespace nivarel {

// The rules of a desaturation (the README gives them with their sources).
// A desaturation begins at the first valid second at least kDesaturationDrop points below the
// baseline: the highest level held over two consecutive valid seconds within the
// kDesaturationBaselineSeconds before it, counting no second before the end of the last one that
// counted.
inline constexpr int kDesaturationDrop = 3;
inline constexpr int kDesaturationBaselineSeconds = 120;
// It ends at the first valid second back within kDesaturationRecoveryMargin points of its
// baseline, or at the peak of a recovery by kDesaturationDrop points from its lowest second when
// SpO2 falls by kDesaturationDrop again from that peak (the next one may then begin).
inline constexpr int kDesaturationRecoveryMargin = 2;
// Up to kDesaturationGapSeconds missing seconds in a row leave it open; more end it at its last
// valid second, and the baseline after them is taken from the seconds that follow them.
inline constexpr int kDesaturationGapSeconds = 3;
// It counts when it lasts kMinDesaturationSeconds and its nadir lies kDesaturationDrop below
// the baseline.
inline constexpr int kMinDesaturationSeconds = 10;
// A run of up to kMaxArtefactSeconds valid seconds further than kPlausibleSpo2PointsPerSecond
// from the valid seconds on both sides of it, on the same side of both, is no reading of the
// blood: the detector and the nadir treat it as missing. Beside a missing second (or the ends
// of the recording) a run below the other side is judged by that side alone, when its two valid
// seconds agree within the same rate: an oximeter settling after the finger is back.
inline constexpr int kPlausibleSpo2PointsPerSecond = 4;
inline constexpr int kMaxArtefactSeconds = 2;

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

  friend bool operator==(const Desaturation&, const Desaturation&) = default;
};

// The one desaturation list of the program: clinical figures, the review page, the events CSV,
// the EDF+ annotations and the night report all take their events from here. In time order.
// Seconds the night's edits leave out count as missing.
std::vector<Desaturation> FindDesaturations(std::span<const SampleRecord> samples,
                                            const AnalysisEdits& edits = {});

// The desaturations and the nadir of a recording, from one reading of its SpO2. The nadir is the
// lowest SpO2 held over two consecutive valid seconds (the higher of the two), artefacts left
// out; the lowest single valid second when no two are consecutive; 0 without any.
struct Spo2Findings {
  std::vector<Desaturation> desaturations;
  int nadir = 0;
};
Spo2Findings FindDesaturationsAndNadir(std::span<const SampleRecord> samples,
                                       const AnalysisEdits& edits = {});
// The same from each second's SpO2 as ValidSpo2Readings gives it.
Spo2Findings FindDesaturationsAndNadir(std::vector<std::uint8_t> validSpo2);

// Whether the valid SpO2 of sample `second` is an artefact by the rule above.
bool IsSpo2Artefact(std::span<const SampleRecord> samples, int second);
bool IsSpo2Artefact(std::span<const std::uint8_t> validSpo2, int second);

}  // namespace nivarel
