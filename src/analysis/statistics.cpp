#include "analysis/statistics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace nivarel {
namespace {

using Field = std::uint8_t SampleRecord::*;

// The samples are taken in blocks. A simple loop over a block's values gives its figures per
// channel; they feed the whole-recording figures and let the event scan pass over most blocks
// without a step by step walk. Values are held as 16-bit numbers so that the loop works on many
// at once and the thresholds, clamped to -1..256, compare exactly as they would as ints.
constexpr int kBlockLength = 64;

using Value = std::int16_t;

Value Clamped(int threshold) {
  return static_cast<Value>(std::clamp(threshold, -1, 256));
}

// One channel's values of a block of samples, after the value of the sample before the block.
struct ChannelBlock {
  int begin = 0;  // index of the block's first sample
  int length = 0;
  std::array<Value, kBlockLength + 1> values{};

  int At(int k) const { return values[static_cast<std::size_t>(k - begin + 1)]; }
};

struct BlockFigures {
  Value min = 255;
  Value max = 0;
  Value sum = 0;  // 64 values of at most 255 fit
  Value above = 0;
  Value below = 0;
};

BlockFigures FiguresOf(const ChannelBlock& block, Value high, Value low) {
  BlockFigures f;
  for (int i = 1; i <= block.length; ++i) {
    const Value value = block.values[static_cast<std::size_t>(i)];
    f.min = std::min(f.min, value);
    f.max = std::max(f.max, value);
    f.sum = static_cast<Value>(f.sum + value);
    f.above = static_cast<Value>(f.above + (value > high));
    f.below = static_cast<Value>(f.below + (value < low));
  }
  return f;
}

// The per-channel state of the event scan. The fall that opens an event is measured from the
// top of an unbroken non-rising stretch (a rise restarts the stretch); the event lasts while the
// value stays at or below the level fixed when it opened. Events shorter than the channel's
// minimum length are dropped without trace.
class EventScanner {
 public:
  EventScanner(int threshold, int minLength, std::vector<EventNode>& events)
      : threshold_(threshold), minLength_(minLength), events_(events) {}

  // Runs the steps that end at the block's samples.
  //
  // Outside an event, a step opens one only when its value lies at least the threshold below the
  // top of its stretch, and that top is the top carried into the block or a value of the block or
  // of the sample before it. When even the highest of these is less than the threshold above the
  // block's lowest value, nothing opens, and the stretch at the end of the block starts at its
  // last rise. Inside an event, a block that never exceeds the level continues it throughout.
  void Scan(const ChannelBlock& block, const BlockFigures& figures) {
    const int end = block.begin + block.length;
    if (inEvent_ && figures.max <= level_) {
      n_ += block.length;
      high_ = std::max<int>(high_, figures.max);
      low_ = std::min<int>(low_, figures.min);
      return;
    }
    if (!inEvent_) {
      const int highestTop = std::max<int>(inRun_ ? top_ : block.At(block.begin - 1), figures.max);
      if (highestTop - figures.min < threshold_) {
        FollowStretch(block);
        return;
      }
    }
    for (int k = block.begin; k < end; ++k) Step(k, block.At(k - 1), block.At(k));
  }

  // An event still open at the end of the recording ends with the last sample.
  void Finish() {
    if (inEvent_) Keep();
  }

 private:
  void Step(int k, int prev, int cur) {
    if (inEvent_) {
      if (cur > level_) {
        inEvent_ = false;
        inRun_ = false;
        Keep();
      } else {
        ++n_;
        high_ = std::max(high_, cur);
        low_ = std::min(low_, cur);
      }
      return;
    }
    if (cur > prev) {
      inRun_ = false;
      return;
    }
    if (!inRun_) top_ = prev;
    inRun_ = true;
    if (top_ - cur >= threshold_) {
      level_ = top_ - threshold_;
      n_ = 1;
      start_ = k;
      trig_ = prev - cur;
      high_ = low_ = cur;
      inEvent_ = true;
    }
  }

  // The stretch state after the block's steps when none of them opens an event.
  void FollowStretch(const ChannelBlock& block) {
    const int end = block.begin + block.length;
    int lastRise = end - 1;
    while (lastRise >= block.begin && block.At(lastRise) <= block.At(lastRise - 1)) --lastRise;
    if (lastRise == end - 1) {
      inRun_ = false;
      return;
    }
    // Without a rise in the block, a stretch not yet started starts at the sample before it.
    if (lastRise >= block.begin || !inRun_) top_ = block.At(lastRise);
    inRun_ = true;
  }

  void Keep() {
    if (n_ >= minLength_) {
      events_.push_back(EventNode{
          .nStart = start_, .nLength = n_, .nMax = high_, .nMin = low_, .nTriggerDrop = trig_});
    }
  }

  const int threshold_;
  const int minLength_;
  std::vector<EventNode>& events_;
  bool inEvent_ = false;
  bool inRun_ = false;
  int top_ = 0;
  int level_ = 0;
  int n_ = 0;
  int start_ = 0;
  int trig_ = 0;  // the fall of the step at which the event opened
  int high_ = 0;  // the extremes of the open event's samples
  int low_ = 0;
};

// One channel's whole-recording figures and event scan, fed block by block.
class ChannelPass {
 public:
  ChannelPass(Field field, int high, int low, int eventThreshold, int minLength,
              std::vector<EventNode>& events)
      : field_(field),
        high_(Clamped(high)),
        low_(Clamped(low)),
        scanner_(eventThreshold, minLength, events) {}

  // The whole-recording figures start from sample 0, which no step ends at.
  void First(const SampleRecord& sample) {
    const Value value = sample.*field_;
    max_ = min_ = value;
    sum_ = static_cast<std::uint64_t>(value);
    above_ = value > high_;
    below_ = value < low_;
    block_.values[0] = value;
  }

  // Takes samples begin .. begin+length-1, all after sample 0.
  void Block(const SampleRecord* samples, int begin, int length) {
    block_.values[0] = block_.values[static_cast<std::size_t>(block_.length)];  // the one before
    block_.begin = begin;
    block_.length = length;
    for (int i = 0; i < length; ++i)
      block_.values[static_cast<std::size_t>(i + 1)] = samples[begin + i].*field_;
    const BlockFigures figures = FiguresOf(block_, high_, low_);
    max_ = std::max<int>(max_, figures.max);
    min_ = std::min<int>(min_, figures.min);
    sum_ += static_cast<std::uint64_t>(figures.sum);
    above_ += figures.above;
    below_ += figures.below;
    scanner_.Scan(block_, figures);
  }

  void Finish() { scanner_.Finish(); }

  int Max() const { return max_; }
  int Min() const { return min_; }
  int Above() const { return above_; }
  int Below() const { return below_; }
  // Truncated toward zero, divided in floating point; the sum is exact.
  int Average(std::size_t count) const {
    return static_cast<int>(static_cast<double>(sum_) / static_cast<double>(count));
  }

 private:
  const Field field_;
  const Value high_;
  const Value low_;
  EventScanner scanner_;
  ChannelBlock block_;  // the latest block; its last value precedes the next one
  int max_ = 0;
  int min_ = 0;
  std::uint64_t sum_ = 0;
  int above_ = 0;
  int below_ = 0;
};

// Counts the channel's events and condenses them into its summary figures: averages truncate,
// and with no events every figure stays 0.
void Summarise(AnalysisResults& results, const ChannelMembers& m, float hours) {
  const std::vector<EventNode>& events = results.*m.events;
  const int count = static_cast<int>(events.size());
  results.*m.count = count;
  if (hours != 0.0f) results.*m.index = static_cast<float>(count) / hours;
  int sumMax = 0;
  int sumMin = 0;
  for (const EventNode& event : events) {
    results.*m.totalDur += event.nLength;
    sumMax += event.nMax;
    sumMin += event.nMin;
    results.*m.maxDrop = std::max(results.*m.maxDrop, event.nTriggerDrop);
    results.*m.maxDur = std::max(results.*m.maxDur, event.nLength);
  }
  if (count != 0) {
    results.*m.avgMax = sumMax / count;
    results.*m.avgMin = sumMin / count;
    results.*m.avgDur = results.*m.totalDur / count;
  }
}

// One pass over the samples that fills both event lists and returns the whole-recording figures;
// the lists still lack their summaries.
RecordingStats ScanSamples(std::span<const SampleRecord> samples, const AnalysisThresholds& limits,
                           AnalysisResults& results) {
  if (samples.empty()) return RecordingStats{};
  ChannelPass spo2(&SampleRecord::bySpo2, limits.satHigh, limits.satLow, limits.desatEvent,
                   kSpo2MinEventLength, results.spo2Events);
  ChannelPass pr(&SampleRecord::byPulseRate, limits.prHigh, limits.prLow, limits.pulseEvent,
                 kPrMinEventLength, results.prEvents);
  spo2.First(samples[0]);
  pr.First(samples[0]);
  const int count = static_cast<int>(samples.size());
  for (int begin = 1; begin < count; begin += kBlockLength) {
    const int length = std::min(kBlockLength, count - begin);
    spo2.Block(samples.data(), begin, length);
    pr.Block(samples.data(), begin, length);
  }
  spo2.Finish();
  pr.Finish();
  return RecordingStats{
      .nSpo2Max = spo2.Max(),
      .nSpo2Min = spo2.Min(),
      .nSpo2Avg = spo2.Average(samples.size()),
      .nSpo2AboveCount = spo2.Above(),
      .nSpo2BelowCount = spo2.Below(),
      .nPrMax = pr.Max(),
      .nPrMin = pr.Min(),
      .nPrAvg = pr.Average(samples.size()),
      .nPrAboveCount = pr.Above(),
      .nPrBelowCount = pr.Below(),
  };
}

// Condenses the event lists found by ScanSamples.
void CompleteEvents(std::span<const SampleRecord> samples, AnalysisResults& results) {
  const float hours = static_cast<float>(static_cast<double>(samples.size()) / 3600.0);
  Summarise(results, kSpo2Members, hours);
  Summarise(results, kPrMembers, hours);
}

}  // namespace

AnalysisThresholds ReadAnalysisThresholds(const Settings& settings) {
  return AnalysisThresholds{
      .satHigh = settings.Read(kSaturationsHigh),
      .satLow = settings.Read(kSaturationsLow),
      .prHigh = settings.Read(kPrHigh),
      .prLow = settings.Read(kPrLow),
      .desatEvent = settings.Read(kDesaturationsEvent),
      .pulseEvent = settings.Read(kPulseEvent),
  };
}

void ComputeStatistics(const RecordingStore& store, const Settings& settings,
                       AnalysisResults& results) {
  ComputeStatistics(
      std::span(store.g_Samples.data(), static_cast<std::size_t>(store.g_nSampleCount)),
      ReadAnalysisThresholds(settings), results);
}

void ComputeStatistics(std::span<const SampleRecord> samples, const AnalysisThresholds& thresholds,
                       AnalysisResults& results) {
  results = AnalysisResults{};
  results.m_nSatHigh = thresholds.satHigh;
  results.m_nSatLow = thresholds.satLow;
  results.m_nPrHigh = thresholds.prHigh;
  results.m_nPrLow = thresholds.prLow;
  // The figures come from the same pass as the events, so DetectEvents' work is done here.
  results.g_Stats = ScanSamples(samples, thresholds, results);
  CompleteEvents(samples, results);
}

void DetectEvents(std::span<const SampleRecord> samples, int desatThreshold, int pulseThreshold,
                  AnalysisResults& results) {
  ScanSamples(samples,
              AnalysisThresholds{.desatEvent = desatThreshold, .pulseEvent = pulseThreshold},
              results);
  CompleteEvents(samples, results);
}

}  // namespace nivarel
