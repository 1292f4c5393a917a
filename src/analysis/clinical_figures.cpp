/*
 * Turns one night's samples into its clinical figures and event lists. AnalyseNight resolves the
 * analysed seconds from the edits, builds the night's columns, finds the pulse rises and
 * desaturations, and builds an SpO2 histogram with the artefact seconds taken out. The Fill
 * helpers then read that histogram, the pulse totals and the desaturation list into one
 * ClinicalFigures. The SpO2 figures come from counts per percent rather than from the samples, so
 * medians and shares are found by walking the 51 valid levels. The two ComputeClinicalFigures
 * overloads keep only the figures.
 */
#include "analysis/clinical_figures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/desaturations.h"
#include "analysis/motion_overlap.h"
#include "analysis/night_columns.h"
#include "analysis/night_findings.h"
#include "analysis/pulse_rises.h"
#include "analysis/usable_spo2.h"

namespace nivarel {
namespace {

// The valid pulse rates' count, sum, lowest and highest.
struct PulseRateTotals {
  std::int64_t count = 0;
  std::int64_t sum = 0;
  int lowest = 255;
  int highest = 0;
};

// In plain loops over the column, which the compiler runs on many seconds at once; in rounds
// short enough for 16-bit sums, so that each step takes in many seconds.
PulseRateTotals TotalPulseRates(std::span<const std::uint8_t> rates) {
  constexpr std::size_t kRound = 256;  // 256 rates of at most 255 sum below 2^16
  PulseRateTotals totals;
  std::uint8_t lowestLessOne = 255;  // LessOne of the lowest rate
  std::uint8_t highest = 0;
  for (std::size_t begin = 0; begin < rates.size(); begin += kRound) {
    std::uint16_t count = 0;
    std::uint16_t sum = 0;
    for (const std::uint8_t rate : rates.subspan(begin, std::min(kRound, rates.size() - begin))) {
      // A rate of 0 adds nothing to the sum and is not counted, so the mean is taken over nonzero
      // rates only.
      count = static_cast<std::uint16_t>(count + (rate != 0));
      sum = static_cast<std::uint16_t>(sum + rate);
      lowestLessOne = std::min(lowestLessOne, LessOne(rate));
      highest = std::max(highest, rate);
    }
    // Each round's 16-bit count and sum go into the 64-bit totals before they can wrap: at most
    // 256 rates of at most 255 sum to 65280.
    totals.count += count;
    totals.sum += sum;
  }
  totals.lowest = lowestLessOne + 1;
  totals.highest = highest;
  return totals;
}

// Samples in the histogram from `low` to `high`, both included.
std::int64_t CountIn(const Spo2Counts& h, int low, int high) {
  std::int64_t count = 0;
  for (int v = low; v <= high; ++v) count += h[static_cast<std::size_t>(v)];
  return count;
}

std::int64_t SumIn(const Spo2Counts& h, int low, int high) {
  std::int64_t sum = 0;
  for (int v = low; v <= high; ++v) sum += std::int64_t{v} * h[static_cast<std::size_t>(v)];
  return sum;
}

// The value of rank `rank` (0 = lowest) among the samples from `low` to `high`.
int ValueOfRank(const Spo2Counts& h, int low, int high, std::int64_t rank) {
  // Each level's count is taken off the rank until the rank goes negative. With 2 samples at 90
  // and 3 at 91, rank 2 leaves 0 after 90 and −3 after 91, giving 91. A rank past the last sample
  // gives 0.
  for (int v = low; v <= high; ++v) {
    rank -= h[static_cast<std::size_t>(v)];
    if (rank < 0) return v;
  }
  return 0;
}

double Percent(std::int64_t part, std::int64_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

double PerHour(int events, int seconds) {
  // 12 events over 7200 seconds give 6.0 an hour; no seconds give 0 rather than a division by
  // zero.
  return seconds == 0 ? 0.0 : events * 3600.0 / seconds;
}

void FillSpo2Figures(const Spo2Counts& h, ClinicalFigures& f) {
  const std::int64_t valid = CountIn(h, kValidSpo2Low, kValidSpo2High);
  // Without a valid SpO2 every SpO2 figure stays at 0, and Percent below never divides by zero.
  if (valid == 0) return;
  f.spo2Mean =
      static_cast<double>(SumIn(h, kValidSpo2Low, kValidSpo2High)) / static_cast<double>(valid);
  // The ranks (valid − 1) / 2 and valid / 2 are the same middle sample for an odd count (5 gives 2
  // and 2) and the two middle samples for an even count (4 gives 1 and 2).
  f.spo2Median = (ValueOfRank(h, kValidSpo2Low, kValidSpo2High, (valid - 1) / 2) +
                  ValueOfRank(h, kValidSpo2Low, kValidSpo2High, valid / 2)) /
                 2.0;
  f.below90Seconds = static_cast<int>(CountIn(h, kValidSpo2Low, 89));
  f.atOrBelow88Seconds = static_cast<int>(CountIn(h, kValidSpo2Low, 88));
  f.below80Seconds = static_cast<int>(CountIn(h, kValidSpo2Low, 79));
  f.below90Share = Percent(f.below90Seconds, valid);
  f.atOrBelow88Share = Percent(f.atOrBelow88Seconds, valid);
  f.below80Share = Percent(f.below80Seconds, valid);
  f.homeOxygenRule = f.atOrBelow88Seconds >= kHomeOxygenSeconds;
  const std::int64_t below90 = f.below90Seconds;
  // Sums 90 − v over the samples below 90 from two histogram sums: two samples at 88 among 100
  // valid give (180 − 176) / 100 = 0.04.
  f.area90 =
      static_cast<double>(90 * below90 - SumIn(h, kValidSpo2Low, 89)) / static_cast<double>(valid);
}

void FillPulseFigures(const PulseRateTotals& totals, ClinicalFigures& f) {
  if (totals.count == 0) return;
  f.prMin = totals.lowest;
  f.prMax = totals.highest;
  f.prMean = static_cast<double>(totals.sum) / static_cast<double>(totals.count);
}

// The nadir and the desaturation figures, from the one list of desaturations.
void FillDesaturationFigures(const Spo2Findings& findings, ClinicalFigures& f) {
  f.spo2Nadir = findings.nadir;
  double area = 0.0;
  for (const Desaturation& d : findings.desaturations) {
    ++f.odi3Events;
    f.odi4Events += d.depth >= 4;
    f.longFalls += d.LongFall();
    area += d.areaPercentSeconds;
  }
  f.odi3 = PerHour(f.odi3Events, f.validSeconds);
  f.odi4 = PerHour(f.odi4Events, f.validSeconds);
  // The area in %·s divided by 60 is %·min, then scaled to an hour of valid time: 600 %·s over
  // 7200 valid seconds gives 10 × 0.5 = 5.
  if (f.validSeconds != 0) f.desaturationBurden = area / 60.0 * 3600.0 / f.validSeconds;
}

}  // namespace

NightFindings AnalyseNight(std::span<const SampleRecord> samples, const AnalysisEdits& edits,
                           std::span<const std::uint8_t> motion) {
  const AnalysedSeconds analysed = ResolveAnalysedSeconds(edits, static_cast<int>(samples.size()));
  NightColumns night(samples, analysed);
  std::vector<PulseRise> pulseRises = FindPulseRises(night.PulseRate());
  const PulseRateTotals pulseRates = TotalPulseRates(night.PulseRate());
  // With seconds left out, the artefact rule still judges the readings as they came.
  const bool whole = analysed.Count() == static_cast<int>(samples.size());
  // An empty list means the readings are judged as analysed; only when seconds are left out does
  // the detector also get the whole recording's readings.
  const std::vector<std::uint8_t> recorded =
      whole ? std::vector<std::uint8_t>{} : ValidSpo2Readings(samples);
  Spo2Findings findings = FindDesaturationsAndNadir(night.Spo2(), recorded);
  // Artefacts are valid readings left out of every figure.
  Spo2Counts spo2 = night.CountsOfSpo2();
  for (const int second : findings.artefacts) {
    // Each artefact is taken off the histogram at its sample's own reading, so it counts neither
    // as valid time nor in any SpO2 figure.
    --spo2[samples[static_cast<std::size_t>(second)].bySpo2];
  }
  NightFindings found;
  ClinicalFigures& f = found.figures;
  // validSeconds must be set before FillDesaturationFigures, which divides by it for the indexes
  // and the burden.
  f.validSeconds = static_cast<int>(CountIn(spo2, kValidSpo2Low, kValidSpo2High));
  f.invalidSeconds = analysed.Count() - f.validSeconds;
  f.outsidePeriodSeconds = analysed.outsidePeriod;
  f.excludedSeconds = analysed.excluded;
  f.below50Seconds = static_cast<int>(CountIn(spo2, 1, kValidSpo2Low - 1));
  f.artefactSeconds = static_cast<int>(findings.artefacts.size());
  FillSpo2Figures(spo2, f);
  FillPulseFigures(pulseRates, f);
  FillDesaturationFigures(findings, f);
  f.desaturationsWithMotion = DesaturationsWithMotion(findings.desaturations, motion);
  f.pulseRiseEvents = static_cast<int>(pulseRises.size());
  // This index is per hour of seconds with a nonzero pulse rate, not per hour of valid SpO2 time.
  f.pulseRiseIndex = PerHour(f.pulseRiseEvents, static_cast<int>(pulseRates.count));
  found.pulseRises = std::move(pulseRises);
  found.desaturations = std::move(findings.desaturations);
  found.nadirSecond = findings.nadirSecond;
  return found;
}

ClinicalFigures ComputeClinicalFigures(std::span<const SampleRecord> samples,
                                       const AnalysisEdits& edits,
                                       std::span<const std::uint8_t> motion) {
  return AnalyseNight(samples, edits, motion).figures;
}

ClinicalFigures ComputeClinicalFigures(const RecordingStore& store, const AnalysisEdits& edits) {
  // Only the first g_nSampleCount samples of the store's buffer are analysed.
  return ComputeClinicalFigures(
      std::span(store.g_Samples.data(), static_cast<std::size_t>(store.g_nSampleCount)), edits,
      store.motion);
}

}  // namespace nivarel
