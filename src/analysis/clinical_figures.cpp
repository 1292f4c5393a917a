#include "analysis/clinical_figures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/desaturations.h"
#include "analysis/motion_overlap.h"
#include "analysis/night_findings.h"
#include "analysis/pulse_rises.h"
#include "analysis/usable_spo2.h"

namespace nivarel {
namespace {

// The seconds counted before the pulse rises among them are looked for: a multiple of the pulse
// rate's blocks whose samples stay in the cache.
constexpr int kCountedPieceSeconds = 64 * kPulseRateBlockSeconds;

// How many samples hold each byte value: every SpO2 and pulse figure except the nadir and the
// events follows from it.
using Histogram = std::array<std::int32_t, 256>;

// The valid pulse rates' count, sum, lowest and highest.
struct PulseRateTotals {
  std::int64_t count = 0;
  std::int64_t sum = 0;
  PulseRateRange range;
};

// The histogram of SpO2, the totals of the valid pulse rates and their blocks (pulse_rises.h).
// Samples are taken in turn by four tables, so that a value repeated from one second to the next
// does not hold a sample up behind the one before.
class ValueCounter {
 public:
  explicit ValueCounter(int seconds) : pulseRateBlocks_(seconds) {}

  // Counts the samples of `span`, writing their SpO2 as ValidSpo2Readings gives it to
  // `validSpo2`, taken in the same pass.
  void Add(std::span<const SampleRecord> recording, SecondSpan span, std::uint8_t* validSpo2) {
    for (int second = span.begin; second < span.end;) {
      const int block = PulseRateBlocks::BlockOf(second);
      const int end = std::min(span.end, (block + 1) * kPulseRateBlockSeconds);
      const auto begin = static_cast<std::size_t>(second);
      const PulseRateRange range = AddSpan(
          recording.subspan(begin, static_cast<std::size_t>(end - second)), validSpo2 + begin);
      pulseRateBlocks_.Take(block, range);
      pulseRate_.range.Merge(range);
      second = end;
    }
  }

  Histogram Spo2() const { return Total(spo2_); }
  const PulseRateTotals& PulseRate() const { return pulseRate_; }
  const PulseRateBlocks& PulseRateBlocksOf() const { return pulseRateBlocks_; }

 private:
  using Tables = std::array<Histogram, 4>;

  PulseRateRange AddSpan(std::span<const SampleRecord> samples, std::uint8_t* const spo2Out) {
    Tables& spo2Tables = spo2_;
    PulseRateRange pulseRates;
    std::int64_t pulseRateCount = 0;
    std::int64_t pulseRateSum = 0;
    const auto count = [&](std::size_t i, std::size_t lane) {
      const SampleRecord& sample = samples[i];
      ++spo2Tables[lane][sample.bySpo2];
      spo2Out[i] = ValidSpo2Reading(sample.bySpo2);
      const std::uint8_t pulseRate = ValidPulseRate(sample.byPulseRate);
      pulseRates.Add(pulseRate);
      pulseRateCount += pulseRate != 0;
      pulseRateSum += pulseRate;
    };
    std::size_t i = 0;
    for (; i + 4 <= samples.size(); i += 4) {
      count(i, 0);
      count(i + 1, 1);
      count(i + 2, 2);
      count(i + 3, 3);
    }
    for (; i < samples.size(); ++i) count(i, 0);
    pulseRate_.count += pulseRateCount;
    pulseRate_.sum += pulseRateSum;
    return pulseRates;
  }

  static Histogram Total(const Tables& tables) {
    Histogram total{};
    for (const Histogram& table : tables) {
      for (std::size_t v = 0; v < total.size(); ++v) total[v] += table[v];
    }
    return total;
  }

  Tables spo2_{};
  PulseRateTotals pulseRate_;
  PulseRateBlocks pulseRateBlocks_;
};

// Samples in the histogram from `low` to `high`, both included.
std::int64_t CountIn(const Histogram& h, int low, int high) {
  std::int64_t count = 0;
  for (int v = low; v <= high; ++v) count += h[static_cast<std::size_t>(v)];
  return count;
}

std::int64_t SumIn(const Histogram& h, int low, int high) {
  std::int64_t sum = 0;
  for (int v = low; v <= high; ++v) sum += std::int64_t{v} * h[static_cast<std::size_t>(v)];
  return sum;
}

// The value of rank `rank` (0 = lowest) among the samples from `low` to `high`.
int ValueOfRank(const Histogram& h, int low, int high, std::int64_t rank) {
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
  return seconds == 0 ? 0.0 : events * 3600.0 / seconds;
}

void FillSpo2Figures(const Histogram& h, ClinicalFigures& f) {
  const std::int64_t valid = CountIn(h, kValidSpo2Low, kValidSpo2High);
  if (valid == 0) return;
  f.spo2Mean =
      static_cast<double>(SumIn(h, kValidSpo2Low, kValidSpo2High)) / static_cast<double>(valid);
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
  f.area90 =
      static_cast<double>(90 * below90 - SumIn(h, kValidSpo2Low, 89)) / static_cast<double>(valid);
}

void FillPulseFigures(const PulseRateTotals& totals, ClinicalFigures& f) {
  if (totals.count == 0) return;
  f.prMin = totals.range.lowLessOne + 1;
  f.prMax = totals.range.high;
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
  if (f.validSeconds != 0) f.desaturationBurden = area / 60.0 * 3600.0 / f.validSeconds;
}

}  // namespace

NightFindings AnalyseNight(std::span<const SampleRecord> samples, const AnalysisEdits& edits,
                           std::span<const std::uint8_t> motion) {
  const AnalysedSeconds analysed = ResolveAnalysedSeconds(edits, static_cast<int>(samples.size()));
  const int seconds = static_cast<int>(samples.size());
  ValueCounter counter(seconds);
  std::vector<std::uint8_t> validSpo2(samples.size(), 0);
  const bool whole = analysed.Count() == seconds;
  std::vector<PulseRise> pulseRises;
  if (whole) {
    // The pulse rises are looked for a piece behind the counting, on samples still in the cache.
    PulseRiseFinder finder(samples, counter.PulseRateBlocksOf());
    for (int begin = 0; begin < seconds; begin += kCountedPieceSeconds) {
      counter.Add(samples, {begin, std::min(seconds, begin + kCountedPieceSeconds)},
                  validSpo2.data());
      finder.LookBefore(std::min(seconds, begin + kCountedPieceSeconds));
    }
    pulseRises = finder.Finish();
  } else {
    for (const SecondSpan& span : analysed.spans) counter.Add(samples, span, validSpo2.data());
    pulseRises = FindPulseRises(samples, edits);
  }
  // With seconds left out, the artefact rule still judges the readings as they came.
  const std::vector<std::uint8_t> recorded =
      whole ? std::vector<std::uint8_t>{} : ValidSpo2Readings(samples);
  Spo2Findings findings = FindDesaturationsAndNadir(std::move(validSpo2), recorded);
  // Artefacts are valid readings left out of every figure.
  Histogram spo2 = counter.Spo2();
  for (const int second : findings.artefacts) {
    --spo2[samples[static_cast<std::size_t>(second)].bySpo2];
  }
  NightFindings found;
  ClinicalFigures& f = found.figures;
  f.validSeconds = static_cast<int>(CountIn(spo2, kValidSpo2Low, kValidSpo2High));
  f.invalidSeconds = analysed.Count() - f.validSeconds;
  f.outsidePeriodSeconds = analysed.outsidePeriod;
  f.excludedSeconds = analysed.excluded;
  f.below50Seconds = static_cast<int>(CountIn(spo2, 1, kValidSpo2Low - 1));
  f.artefactSeconds = static_cast<int>(findings.artefacts.size());
  FillSpo2Figures(spo2, f);
  FillPulseFigures(counter.PulseRate(), f);
  FillDesaturationFigures(findings, f);
  f.desaturationsWithMotion = DesaturationsWithMotion(findings.desaturations, motion);
  f.pulseRiseEvents = static_cast<int>(pulseRises.size());
  f.pulseRiseIndex = PerHour(f.pulseRiseEvents, static_cast<int>(counter.PulseRate().count));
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
  return ComputeClinicalFigures(
      std::span(store.g_Samples.data(), static_cast<std::size_t>(store.g_nSampleCount)), edits,
      store.motion);
}

}  // namespace nivarel
