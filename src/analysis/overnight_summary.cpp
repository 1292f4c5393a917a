#include "analysis/overnight_summary.h"

#include <algorithm>
#include <cstdint>

#include "analysis/usable_spo2.h"

namespace nivarel {
namespace {

constexpr std::size_t kNotExcluded = static_cast<std::size_t>(-1);

// For each second of the period, the index of the reason it is excluded for, or kNotExcluded:
// where stretches overlap, the first one made counts.
std::vector<std::size_t> MarkExcluded(const NightEdits& edits, OvernightSummary& summary) {
  const SecondSpan& period = summary.period;
  std::vector<std::size_t> reasonOf(static_cast<std::size_t>(period.Length()), kNotExcluded);
  for (const ExcludedStretch& stretch : edits.excluded) {
    const SecondSpan clipped{std::max(stretch.start, period.begin),
                             std::min(stretch.end, period.end)};
    if (clipped.Length() == 0) continue;
    summary.excluded.push_back(clipped);
    const auto found =
        std::find_if(summary.excludedByReason.begin(), summary.excludedByReason.end(),
                     [&](const ExcludedTime& time) { return time.reason == stretch.reason; });
    const auto reason = static_cast<std::size_t>(found - summary.excludedByReason.begin());
    if (found == summary.excludedByReason.end())
      summary.excludedByReason.push_back({stretch.reason, 0});
    for (int s = clipped.begin; s < clipped.end; ++s) {
      std::size_t& mark = reasonOf[static_cast<std::size_t>(s - period.begin)];
      if (mark != kNotExcluded) continue;
      mark = reason;
      ++summary.excludedByReason[reason].seconds;
    }
  }
  return reasonOf;
}

int PulseClassOf(int pr) {
  if (pr < kPulseClassFirst) return 0;
  return std::min((pr - kPulseClassFirst) / kPulseClassWidth + 1, kPulseClasses - 1);
}

// The time in bands, below 50 and without a reading, the pulse classes and the pulse rates held
// for two seconds, over the period's seconds that are not excluded.
void CountReadings(std::span<const SampleRecord> samples, const std::vector<std::size_t>& reasonOf,
                   OvernightSummary& summary) {
  int lowestHeld = kValidPulseRateHigh + 1;
  int highestHeld = 0;
  int previousPr = 0;  // of the second before, 0 when it was excluded or not a valid rate
  for (int s = summary.period.begin; s < summary.period.end; ++s) {
    if (reasonOf[static_cast<std::size_t>(s - summary.period.begin)] != kNotExcluded) {
      previousPr = 0;
      continue;
    }
    const SampleRecord& sample = samples[static_cast<std::size_t>(s)];
    const int spo2 = sample.bySpo2;
    if (IsValidSpo2(spo2)) {
      for (std::size_t b = 0; b < kSpo2Bands.size(); ++b) {
        if (spo2 >= kSpo2Bands[b].low && spo2 <= kSpo2Bands[b].high) ++summary.bandSeconds[b];
      }
    } else if (spo2 >= 1) {
      summary.below50Seconds += spo2 < kValidSpo2Low;
    }
    const int pr = IsValidPulseRate(sample.byPulseRate) ? sample.byPulseRate : 0;
    if (pr != 0) ++summary.pulseClassSeconds[static_cast<std::size_t>(PulseClassOf(pr))];
    if (pr != 0 && previousPr != 0) {
      lowestHeld = std::min(lowestHeld, std::max(pr, previousPr));
      highestHeld = std::max(highestHeld, std::min(pr, previousPr));
    }
    previousPr = pr;
  }
  summary.noReadingSeconds = summary.clinical.invalidSeconds - summary.below50Seconds;
  const bool paired = highestHeld != 0;
  summary.prLowestHeld = paired ? lowestHeld : summary.clinical.prMin;
  summary.prHighestHeld = paired ? highestHeld : summary.clinical.prMax;
}

// The first second of the held nadir: of the first two consecutive usable seconds whose higher
// one is the nadir, or of the first usable second at the nadir when no two are consecutive.
template <std::size_t N>
std::size_t ClassOf(const std::array<int, N>& lows, int value) {
  std::size_t cls = 0;
  while (cls + 1 < N && value >= lows[cls + 1]) ++cls;
  return cls;
}

void ClassifyDesaturations(OvernightSummary& summary) {
  const auto& all = summary.desaturations;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Desaturation& d = all[i];
    ++summary.depthCounts[ClassOf(kDepthClassLows, d.depth)];
    ++summary.durationCounts[ClassOf(kDurationClassLows, d.durationSeconds)];
    const auto at = [&](int k) { return all[static_cast<std::size_t>(k)]; };
    if (summary.longest < 0 || d.durationSeconds > at(summary.longest).durationSeconds) {
      summary.longest = static_cast<int>(i);
    }
    if (summary.deepest < 0 || d.depth > at(summary.deepest).depth) {
      summary.deepest = static_cast<int>(i);
    }
  }
}

}  // namespace

OvernightSummary SummariseOvernight(std::span<const SampleRecord> samples, const NightEdits& edits,
                                    std::span<const std::uint8_t> motion) {
  const AnalysisEdits analysis = AnalysisEditsOf(edits);
  const int count = static_cast<int>(samples.size());
  OvernightSummary summary;
  summary.period.begin = std::clamp(analysis.period.begin, 0, count);
  summary.period.end = std::clamp(analysis.period.end, summary.period.begin, count);
  summary.periodSeconds = summary.period.Length();
  summary.clinical = ComputeClinicalFigures(samples, analysis, motion);
  summary.analysedSeconds = summary.clinical.validSeconds;
  const std::vector<std::size_t> reasonOf = MarkExcluded(edits, summary);
  CountReadings(samples, reasonOf, summary);
  if (summary.analysedSeconds > 0) {
    summary.nadirSecond = Spo2NadirSecond(samples, analysis);
  }
  summary.desaturations = FindDesaturations(samples, analysis);
  ClassifyDesaturations(summary);
  return summary;
}

}  // namespace nivarel
