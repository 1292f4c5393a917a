#include "analysis/clinical_figures.h"

#include <array>
#include <cstdint>

#include "analysis/statistics.h"

namespace nivarel {
namespace {

// How many samples hold each byte value: every SpO2 and pulse figure except the events follows
// from it, so the pass over the samples only counts.
using Histogram = std::array<std::int32_t, 256>;

// The desaturation events of one threshold, by the rule of the event detection of the analysis
// page, over unbroken stretches of valid samples: the fall is measured from the top of an
// unbroken non-rising stretch (a rise restarts it), the event lasts while SpO2 stays at or below
// the level fixed when it opened, and counts when it lasts kSpo2MinEventLength samples. A gap
// ends an open event with its last valid sample, and the next stretch starts afresh.
class DesaturationCounter {
 public:
  explicit DesaturationCounter(int threshold) : threshold_(threshold) {}

  // The next valid sample of the current stretch.
  void Step(int cur) {
    if (!inStretch_) {
      inStretch_ = true;
    } else if (inEvent_) {
      if (cur > level_) {
        Close();
      } else {
        ++length_;
      }
    } else {
      // Written without branches on the data, which rise and fall from one second to the next.
      const bool falls = cur <= prev_;
      top_ = inRun_ ? top_ : prev_;
      inRun_ = falls;
      if (falls & (top_ - cur >= threshold_)) {
        level_ = top_ - threshold_;
        length_ = 1;
        inEvent_ = true;
      }
    }
    prev_ = cur;
  }

  // An invalid sample or the end of the recording.
  void EndStretch() {
    if (inEvent_) Close();
    inStretch_ = false;
    inRun_ = false;
  }

  int events() const { return events_; }

 private:
  void Close() {
    if (length_ >= kSpo2MinEventLength) ++events_;
    inEvent_ = false;
    inRun_ = false;
  }

  const int threshold_;
  bool inStretch_ = false;
  bool inEvent_ = false;
  bool inRun_ = false;
  int prev_ = 0;
  int top_ = 0;
  int level_ = 0;
  int length_ = 0;
  int events_ = 0;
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
  f.spo2Nadir = LowestIn(h, kValidSpo2Low, kValidSpo2High);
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

}  // namespace

ClinicalFigures ComputeClinicalFigures(std::span<const SampleRecord> samples) {
  Histogram spo2{};
  Histogram pulseRate{};
  DesaturationCounter odi3(3);
  DesaturationCounter odi4(4);
  for (const SampleRecord& sample : samples) {
    ++spo2[sample.bySpo2];
    ++pulseRate[sample.byPulseRate];
    if (IsValidSpo2(sample.bySpo2)) {
      odi3.Step(sample.bySpo2);
      odi4.Step(sample.bySpo2);
    } else {
      odi3.EndStretch();
      odi4.EndStretch();
    }
  }
  odi3.EndStretch();
  odi4.EndStretch();

  ClinicalFigures f;
  f.validSeconds = static_cast<int>(CountIn(spo2, kValidSpo2Low, kValidSpo2High));
  f.invalidSeconds = static_cast<int>(samples.size()) - f.validSeconds;
  FillSpo2Figures(spo2, f);
  FillPulseFigures(pulseRate, f);
  f.odi3Events = odi3.events();
  f.odi4Events = odi4.events();
  f.odi3 = PerHour(f.odi3Events, f.validSeconds);
  f.odi4 = PerHour(f.odi4Events, f.validSeconds);
  return f;
}

ClinicalFigures ComputeClinicalFigures(const RecordingStore& store) {
  return ComputeClinicalFigures(
      std::span(store.g_Samples.data(), static_cast<std::size_t>(store.g_nSampleCount)));
}

}  // namespace nivarel
