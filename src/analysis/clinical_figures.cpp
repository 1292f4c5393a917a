#include "analysis/clinical_figures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/desaturations.h"
#include "analysis/motion_overlap.h"
#include "analysis/pulse_rises.h"
#include "analysis/usable_spo2.h"

namespace nivarel {
namespace {

// How many samples hold each byte value: every SpO2 and pulse figure except the nadir and the
// events follows from it.
using Histogram = std::array<std::int32_t, 256>;

// The histograms of SpO2 and pulse rate. Samples are taken in turn by four tables, so that a
// value repeated from one second to the next does not hold a sample up behind the one before.
class ValueCounter {
 public:
  // Counts the analysed samples; returns the recording's SpO2 as ValidSpo2Readings gives it and
  // its pulse rate as ValidPulseRate gives it for them (0 elsewhere), taken in the same pass.
  std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> Add(
      std::span<const SampleRecord> recording, const AnalysedSeconds& analysed) {
    std::vector<std::uint8_t> validSpo2(recording.size(), 0);
    std::vector<std::uint8_t> validPulseRate(recording.size(), 0);
    for (const SecondSpan& span : analysed.spans) {
      const auto begin = static_cast<std::size_t>(span.begin);
      const auto length = static_cast<std::size_t>(span.Length());
      AddSpan(recording.subspan(begin, length), validSpo2.data() + begin,
              validPulseRate.data() + begin);
    }
    return {std::move(validSpo2), std::move(validPulseRate)};
  }

  Histogram Spo2() const { return Total(spo2_); }
  Histogram PulseRate() const { return Total(pulseRate_); }

 private:
  using Tables = std::array<Histogram, 4>;

  void AddSpan(std::span<const SampleRecord> samples, std::uint8_t* const spo2Out,
               std::uint8_t* const pulseRateOut) {
    Tables& spo2Tables = spo2_;
    Tables& pulseRateTables = pulseRate_;
    const auto count = [&](std::size_t i, std::size_t lane) {
      const SampleRecord& sample = samples[i];
      ++spo2Tables[lane][sample.bySpo2];
      ++pulseRateTables[lane][sample.byPulseRate];
      spo2Out[i] = ValidSpo2Reading(sample.bySpo2);
      pulseRateOut[i] = ValidPulseRate(sample.byPulseRate);
    };
    std::size_t i = 0;
    for (; i + 4 <= samples.size(); i += 4) {
      count(i, 0);
      count(i + 1, 1);
      count(i + 2, 2);
      count(i + 3, 3);
    }
    for (; i < samples.size(); ++i) count(i, 0);
  }

  static Histogram Total(const Tables& tables) {
    Histogram total{};
    for (const Histogram& table : tables) {
      for (std::size_t v = 0; v < total.size(); ++v) total[v] += table[v];
    }
    return total;
  }

  Tables spo2_{};
  Tables pulseRate_{};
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

int LowestIn(const Histogram& h, int low, int high) {
  for (int v = low; v <= high; ++v) {
    if (h[static_cast<std::size_t>(v)] != 0) return v;
  }
  return 0;
}

int HighestIn(const Histogram& h, int low, int high) {
  for (int v = high; v >= low; --v) {
    if (h[static_cast<std::size_t>(v)] != 0) return v;
  }
  return 0;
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

void FillPulseFigures(const Histogram& h, ClinicalFigures& f) {
  const std::int64_t valid = CountIn(h, kValidPulseRateLow, kValidPulseRateHigh);
  if (valid == 0) return;
  f.prMin = LowestIn(h, kValidPulseRateLow, kValidPulseRateHigh);
  f.prMax = HighestIn(h, kValidPulseRateLow, kValidPulseRateHigh);
  f.prMean = static_cast<double>(SumIn(h, kValidPulseRateLow, kValidPulseRateHigh)) /
             static_cast<double>(valid);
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

ClinicalFigures ComputeClinicalFigures(std::span<const SampleRecord> samples,
                                       const AnalysisEdits& edits,
                                       std::span<const std::uint8_t> motion) {
  const AnalysedSeconds analysed = ResolveAnalysedSeconds(edits, static_cast<int>(samples.size()));
  ValueCounter counter;
  auto [validSpo2, validPulseRate] = counter.Add(samples, analysed);
  // With seconds left out, the artefact rule still judges the readings as they came.
  const bool whole = analysed.spans.size() == 1 && analysed.spans[0].Length() == analysed.Count() &&
                     analysed.Count() == static_cast<int>(samples.size());
  const std::vector<std::uint8_t> recorded =
      whole ? std::vector<std::uint8_t>{} : ValidSpo2Readings(samples);
  const Spo2Findings findings = FindDesaturationsAndNadir(std::move(validSpo2), recorded);
  // Artefacts are valid readings left out of every figure.
  Histogram spo2 = counter.Spo2();
  for (const int second : findings.artefacts) {
    --spo2[samples[static_cast<std::size_t>(second)].bySpo2];
  }
  ClinicalFigures f;
  f.validSeconds = static_cast<int>(CountIn(spo2, kValidSpo2Low, kValidSpo2High));
  f.invalidSeconds = analysed.Count() - f.validSeconds;
  f.outsidePeriodSeconds = analysed.outsidePeriod;
  f.excludedSeconds = analysed.excluded;
  f.below50Seconds = static_cast<int>(CountIn(spo2, 1, kValidSpo2Low - 1));
  f.artefactSeconds = static_cast<int>(findings.artefacts.size());
  FillSpo2Figures(spo2, f);
  const Histogram pulseRate = counter.PulseRate();
  FillPulseFigures(pulseRate, f);
  FillDesaturationFigures(findings, f);
  f.desaturationsWithMotion = DesaturationsWithMotion(findings.desaturations, motion);
  f.pulseRiseEvents = static_cast<int>(FindPulseRises(validPulseRate).size());
  f.pulseRiseIndex =
      PerHour(f.pulseRiseEvents,
              static_cast<int>(CountIn(pulseRate, kValidPulseRateLow, kValidPulseRateHigh)));
  return f;
}

ClinicalFigures ComputeClinicalFigures(const RecordingStore& store, const AnalysisEdits& edits) {
  return ComputeClinicalFigures(
      std::span(store.g_Samples.data(), static_cast<std::size_t>(store.g_nSampleCount)), edits,
      store.motion);
}

}  // namespace nivarel
