#include "analysis/clinical_figures.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "analysis/statistics.h"

namespace nivarel {
namespace {

// The samples are taken in blocks: the extremes of a block's SpO2 let the desaturation scan
// pass over most blocks without a step by step walk. A block it cannot pass over is looked at in
// shorter parts, so that only the parts where SpO2 turns are walked.
constexpr std::size_t kBlockLength = 64;
constexpr std::size_t kPartLength = 16;

// How many samples hold each byte value: every SpO2 and pulse figure except the events follows
// from it, so the pass over the samples only counts.
using Histogram = std::array<std::int32_t, 256>;

// A block of consecutive samples and the extremes of their SpO2.
struct SampleBlock {
  std::span<const SampleRecord> samples;
  int spo2Min = 0;
  int spo2Max = 0;

  int Length() const { return static_cast<int>(samples.size()); }
  int Spo2(int i) const { return samples[static_cast<std::size_t>(i)].bySpo2; }
  bool AllSpo2Valid() const { return IsValidSpo2(spo2Min) && IsValidSpo2(spo2Max); }
};

// A block taken in parts.
struct PartedBlock {
  SampleBlock whole;
  std::array<SampleBlock, kBlockLength / kPartLength> parts;
  std::size_t partCount = 0;
};

// The histograms of SpO2 and pulse rate. Samples are taken in turn by four tables and four
// pairs of SpO2 extremes, so that neither a value repeated from one second to the next nor a
// compare-and-move chain holds a sample up behind the one before.
class ValueCounter {
 public:
  // Counts the samples' values and returns them as a block.
  SampleBlock Add(std::span<const SampleRecord> samples) {
    Tables& spo2Tables = spo2_;
    Tables& pulseRateTables = pulseRate_;
    std::array<std::uint8_t, 4> low{255, 255, 255, 255};
    std::array<std::uint8_t, 4> high{};
    const auto count = [&](const SampleRecord& sample, std::size_t lane) {
      ++spo2Tables[lane][sample.bySpo2];
      ++pulseRateTables[lane][sample.byPulseRate];
      low[lane] = std::min(low[lane], sample.bySpo2);
      high[lane] = std::max(high[lane], sample.bySpo2);
    };
    std::size_t i = 0;
    for (; i + 4 <= samples.size(); i += 4) {
      count(samples[i], 0);
      count(samples[i + 1], 1);
      count(samples[i + 2], 2);
      count(samples[i + 3], 3);
    }
    for (; i < samples.size(); ++i) count(samples[i], 0);
    return {samples, std::min({low[0], low[1], low[2], low[3]}),
            std::max({high[0], high[1], high[2], high[3]})};
  }

  Histogram Spo2() const { return Total(spo2_); }
  Histogram PulseRate() const { return Total(pulseRate_); }

 private:
  using Tables = std::array<Histogram, 4>;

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

// The desaturation events of one threshold, by the rule of the event detection of the analysis
// page, over unbroken stretches of valid samples: the fall is measured from the top of an
// unbroken non-rising stretch (a rise restarts it), the event lasts while SpO2 stays at or below
// the level fixed when it opened, and counts when it lasts kSpo2MinEventLength samples. A gap
// ends an open event with its last valid sample, and the next stretch starts afresh.
class DesaturationCounter {
 public:
  explicit DesaturationCounter(int threshold) : threshold_(threshold) {}

  // Inside a stretch, a block that never exceeds the level continues an open event throughout;
  // outside an event, nothing opens when even the highest top the block's steps can have is less
  // than the threshold above the block's lowest value, and the stretch at the end of the block
  // starts at its last rise. A block that cannot be passed over whole is taken part by part, and
  // only the parts that cannot be passed over either are walked step by step.
  void Scan(const PartedBlock& block) {
    if (Skip(block.whole)) return;
    for (std::size_t i = 0; i < block.partCount; ++i) {
      if (!Skip(block.parts[i])) Walk(block.parts[i]);
    }
  }

  // The end of the recording.
  void Finish() { EndStretch(state_); }

  int events() const { return state_.events; }

 private:
  struct State {
    bool inStretch = false;
    bool inEvent = false;
    bool inRun = false;
    int prev = 0;
    int top = 0;
    int level = 0;
    int length = 0;
    int events = 0;
  };

  // Returns false, having changed nothing, for a block that must be walked step by step.
  bool Skip(const SampleBlock& block) {
    if (!state_.inStretch || !block.AllSpo2Valid()) return false;
    if (state_.inEvent && block.spo2Max <= state_.level) {
      state_.length += block.Length();
      state_.prev = block.Spo2(block.Length() - 1);
      return true;
    }
    const int highestTop = std::max(state_.inRun ? state_.top : state_.prev, block.spo2Max);
    if (state_.inEvent || highestTop - block.spo2Min >= threshold_) return false;
    FollowStretch(block);
    return true;
  }

  // A copy of the state stays in registers, which the samples' bytes could otherwise alias.
  void Walk(const SampleBlock& block) {
    State state = state_;
    for (const SampleRecord& sample : block.samples) {
      if (IsValidSpo2(sample.bySpo2)) {
        Step(state, sample.bySpo2);
      } else {
        EndStretch(state);
      }
    }
    state_ = state;
  }

  // The next valid sample of the current stretch.
  void Step(State& s, int cur) const {
    if (!s.inStretch) {
      s.inStretch = true;
    } else if (s.inEvent) {
      if (cur > s.level) {
        Close(s);
      } else {
        ++s.length;
      }
    } else {
      // Written without branches on the data, which rise and fall from one second to the next.
      const bool falls = cur <= s.prev;
      s.top = s.inRun ? s.top : s.prev;
      s.inRun = falls;
      if (falls & (s.top - cur >= threshold_)) {
        s.level = s.top - threshold_;
        s.length = 1;
        s.inEvent = true;
      }
    }
    s.prev = cur;
  }

  // An invalid sample or the end of the recording.
  static void EndStretch(State& s) {
    if (s.inEvent) Close(s);
    s.inStretch = false;
    s.inRun = false;
  }

  static void Close(State& s) {
    if (s.length >= kSpo2MinEventLength) ++s.events;
    s.inEvent = false;
    s.inRun = false;
  }

  // The stretch state after the block's steps when none of them opens an event.
  void FollowStretch(const SampleBlock& block) {
    const auto before = [&](int i) { return i == 0 ? state_.prev : block.Spo2(i - 1); };
    int lastRise = block.Length() - 1;
    while (lastRise >= 0 && block.Spo2(lastRise) <= before(lastRise)) --lastRise;
    if (lastRise == block.Length() - 1) {
      state_.inRun = false;
    } else {
      // Without a rise in the block, a stretch not yet started starts at the sample before it.
      if (lastRise >= 0) {
        state_.top = block.Spo2(lastRise);
      } else if (!state_.inRun) {
        state_.top = state_.prev;
      }
      state_.inRun = true;
    }
    state_.prev = block.Spo2(block.Length() - 1);
  }

  const int threshold_;
  State state_;
};

// Counts a block's values part by part.
PartedBlock CountBlock(ValueCounter& counter, std::span<const SampleRecord> samples) {
  PartedBlock block;
  block.whole = {samples, 255, 0};
  for (std::size_t begin = 0; begin < samples.size(); begin += kPartLength) {
    const SampleBlock part =
        counter.Add(samples.subspan(begin, std::min(kPartLength, samples.size() - begin)));
    block.whole.spo2Min = std::min(block.whole.spo2Min, part.spo2Min);
    block.whole.spo2Max = std::max(block.whole.spo2Max, part.spo2Max);
    block.parts[block.partCount++] = part;
  }
  return block;
}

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
  ValueCounter counter;
  DesaturationCounter odi3(3);
  DesaturationCounter odi4(4);
  for (std::size_t begin = 0; begin < samples.size(); begin += kBlockLength) {
    const PartedBlock block =
        CountBlock(counter, samples.subspan(begin, std::min(kBlockLength, samples.size() - begin)));
    odi3.Scan(block);
    odi4.Scan(block);
  }
  odi3.Finish();
  odi4.Finish();

  const Histogram spo2 = counter.Spo2();
  ClinicalFigures f;
  f.validSeconds = static_cast<int>(CountIn(spo2, kValidSpo2Low, kValidSpo2High));
  f.invalidSeconds = static_cast<int>(samples.size()) - f.validSeconds;
  FillSpo2Figures(spo2, f);
  FillPulseFigures(counter.PulseRate(), f);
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
