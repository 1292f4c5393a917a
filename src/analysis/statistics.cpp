#include "analysis/statistics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/clinical_figures.h"

namespace nivarel {
namespace {

// The samples are taken in blocks. A simple loop over a block gives its figures per channel;
// they feed the whole-recording figures and let the event scan pass over most blocks without a
// step by step walk.
constexpr int kBlockLength = 64;

// Both values of a sample packed into one 16-bit number, SpO2 in the low byte: one store per
// sample is the cheapest way to gather them out of the records, and the loops split them again.
using Packed = std::uint16_t;

Packed Pack(const SampleRecord& sample) {
  return static_cast<Packed>(sample.bySpo2 | sample.byPulseRate << 8);
}

// Where a channel's value sits in a packed sample.
enum ChannelShift : int { kSpo2Shift = 0, kPulseRateShift = 8 };

// Values and figures are 16-bit numbers so that the figures loop works on many at once; the
// thresholds, clamped to -1..256, compare with values 0..255 exactly as they would as ints.
using Value = std::int16_t;

Value ValueOf(Packed packed, int shift) {
  return static_cast<Value>((packed >> shift) & 0xFF);
}

Value Clamped(int threshold) {
  return static_cast<Value>(std::clamp(threshold, -1, 256));
}

// A block of consecutive samples, together with the sample just before it.
class SampleBlock {
 public:
  explicit SampleBlock(const SampleRecord& first) { packed_[0] = Pack(first); }

  // Moves on to the samples from `begin` on, up to kBlockLength of them.
  void Take(std::span<const SampleRecord> samples, int begin) {
    packed_[0] = packed_[static_cast<std::size_t>(length_)];
    begin_ = begin;
    length_ = std::min(kBlockLength, static_cast<int>(samples.size()) - begin);
    for (int i = 0; i < length_; ++i) {
      packed_[static_cast<std::size_t>(i + 1)] = Pack(samples[static_cast<std::size_t>(begin + i)]);
    }
  }

  int Begin() const { return begin_; }
  int End() const { return begin_ + length_; }
  int Length() const { return length_; }
  // The value of sample k, for k from Begin() - 1 to End() - 1.
  int At(int k, int shift) const {
    return ValueOf(packed_[static_cast<std::size_t>(k - begin_ + 1)], shift);
  }

  struct Figures {
    Value min = 255;
    Value max = 0;
    Value sum = 0;  // 64 values of at most 255 fit
    Value above = 0;
    Value below = 0;
  };

  Figures FiguresOf(int shift, Value high, Value low) const {
    Figures f;
    for (int i = 1; i <= length_; ++i) {
      const Value value = ValueOf(packed_[static_cast<std::size_t>(i)], shift);
      f.min = std::min(f.min, value);
      f.max = std::max(f.max, value);
      f.sum = static_cast<Value>(f.sum + value);
      f.above = static_cast<Value>(f.above + (value > high));
      f.below = static_cast<Value>(f.below + (value < low));
    }
    return f;
  }

 private:
  int begin_ = 0;  // index of the block's first sample
  int length_ = 0;
  std::array<Packed, kBlockLength + 1> packed_{};  // the sample before the block first
};

// The readings a channel counts: any other value marks a missing reading.
struct ValidRange {
  Value low;
  Value high;
};
constexpr ValidRange kSpo2Valid{kValidSpo2Low, kValidSpo2High};
constexpr ValidRange kPulseRateValid{kValidPulseRateLow, kValidPulseRateHigh};

// The per-channel state of the event scan. The fall that opens an event is measured from the
// top of an unbroken non-rising stretch (a rise restarts the stretch); the event lasts while the
// value stays at or below the level fixed when it opened. Events shorter than the channel's
// minimum length are dropped without trace. Each unbroken stretch of valid readings is scanned on
// its own: a missing reading ends an open event (kept when long enough), and the next valid
// reading starts afresh, as the first sample of a recording does.
class EventScanner {
 public:
  EventScanner(int shift, int threshold, int minLength, std::vector<EventNode>& events)
      : shift_(shift), threshold_(threshold), minLength_(minLength), events_(events) {}

  // Runs the steps that end at the block's samples.
  //
  // Outside an event, a step opens one only when its value lies at least the threshold below the
  // top of its stretch, and that top is the top carried into the block or a value of the block or
  // of the sample before it. When even the highest of these is less than the threshold above the
  // block's lowest value, nothing opens, and the stretch at the end of the block starts at its
  // last rise. Inside an event, a block that never exceeds the level continues it throughout.
  void Scan(const SampleBlock& block, const SampleBlock::Figures& figures) {
    if (fresh_) {
      // The block's first sample starts a stretch; no step ends at it.
      fresh_ = false;
      for (int k = block.Begin() + 1; k < block.End(); ++k) {
        Step(k, block.At(k - 1, shift_), block.At(k, shift_));
      }
      return;
    }
    if (inEvent_ && figures.max <= level_) {
      n_ += block.Length();
      high_ = std::max<int>(high_, figures.max);
      low_ = std::min<int>(low_, figures.min);
      return;
    }
    if (!inEvent_) {
      const int before = block.At(block.Begin() - 1, shift_);
      const int highestTop = std::max<int>(inRun_ ? top_ : before, figures.max);
      if (highestTop - figures.min < threshold_) {
        FollowStretch(block);
        return;
      }
    }
    for (int k = block.Begin(); k < block.End(); ++k) {
      Step(k, block.At(k - 1, shift_), block.At(k, shift_));
    }
  }

  // A block with missing readings, sample by sample.
  void ScanWithGaps(const SampleBlock& block, const ValidRange& valid) {
    for (int k = block.Begin(); k < block.End(); ++k) {
      const int cur = block.At(k, shift_);
      if (cur < valid.low || cur > valid.high) {
        EndStretch();
      } else if (fresh_) {
        fresh_ = false;
      } else {
        Step(k, block.At(k - 1, shift_), cur);
      }
    }
  }

  // The first sample of the recording, missing or valid.
  void Start(bool valid) { fresh_ = !valid; }

  // An event still open at the end of the recording ends with the last sample.
  void Finish() {
    if (inEvent_) Keep();
  }

 private:
  // Outside an event the step is written without branches on the data, which rise and fall at
  // random from one second to the next.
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
    const bool falls = cur <= prev;
    top_ = inRun_ ? top_ : prev;
    inRun_ = falls;
    if (falls & (top_ - cur >= threshold_)) {
      level_ = top_ - threshold_;
      n_ = 1;
      start_ = k;
      trig_ = prev - cur;
      high_ = low_ = cur;
      inEvent_ = true;
    }
  }

  // The stretch state after the block's steps when none of them opens an event.
  void FollowStretch(const SampleBlock& block) {
    int lastRise = block.End() - 1;
    while (lastRise >= block.Begin() &&
           block.At(lastRise, shift_) <= block.At(lastRise - 1, shift_)) {
      --lastRise;
    }
    if (lastRise == block.End() - 1) {
      inRun_ = false;
      return;
    }
    // Without a rise in the block, a stretch not yet started starts at the sample before it.
    if (lastRise >= block.Begin() || !inRun_) top_ = block.At(lastRise, shift_);
    inRun_ = true;
  }

  void EndStretch() {
    if (inEvent_) Keep();
    inEvent_ = false;
    inRun_ = false;
    fresh_ = true;
  }

  void Keep() {
    if (n_ >= minLength_) {
      events_.push_back(EventNode{
          .nStart = start_, .nLength = n_, .nMax = high_, .nMin = low_, .nTriggerDrop = trig_});
    }
  }

  const int shift_;
  const int threshold_;
  const int minLength_;
  std::vector<EventNode>& events_;
  bool inEvent_ = false;
  bool inRun_ = false;
  bool fresh_ = false;  // the next valid sample starts a stretch
  int top_ = 0;
  int level_ = 0;
  int n_ = 0;
  int start_ = 0;
  int trig_ = 0;  // the fall of the step at which the event opened
  int high_ = 0;  // the extremes of the open event's samples
  int low_ = 0;
};

// One channel's whole-recording figures over its valid readings and its event scan, fed block by
// block. A block whose readings are all valid is taken whole.
class ChannelPass {
 public:
  // The whole-recording figures start from sample 0, which no step ends at.
  ChannelPass(int shift, const ValidRange& valid, const SampleRecord& first, int high, int low,
              int eventThreshold, int minLength, std::vector<EventNode>& events)
      : shift_(shift),
        valid_(valid),
        high_(Clamped(high)),
        low_(Clamped(low)),
        scanner_(shift, eventThreshold, minLength, events) {
    const Value value = ValueOf(Pack(first), shift);
    scanner_.Start(IsValid(value));
    if (IsValid(value)) Count(value);
  }

  void Add(const SampleBlock& block) {
    const SampleBlock::Figures figures = block.FiguresOf(shift_, high_, low_);
    if (IsValid(figures.min) && IsValid(figures.max)) {
      max_ = std::max<int>(max_, figures.max);
      min_ = std::min<int>(min_, figures.min);
      sum_ += static_cast<std::uint64_t>(figures.sum);
      above_ += figures.above;
      below_ += figures.below;
      validCount_ += block.Length();
      scanner_.Scan(block, figures);
      return;
    }
    for (int k = block.Begin(); k < block.End(); ++k) {
      const auto value = static_cast<Value>(block.At(k, shift_));
      if (IsValid(value)) Count(value);
    }
    scanner_.ScanWithGaps(block, valid_);
  }

  void Finish() { scanner_.Finish(); }

  // With no valid reading every figure is 0.
  int Max() const { return validCount_ != 0 ? max_ : 0; }
  int Min() const { return validCount_ != 0 ? min_ : 0; }
  int Above() const { return above_; }
  int Below() const { return below_; }
  int ValidCount() const { return validCount_; }
  // Truncated toward zero, divided in floating point; the sum is exact.
  int Average() const {
    if (validCount_ == 0) return 0;
    return static_cast<int>(static_cast<double>(sum_) / static_cast<double>(validCount_));
  }

 private:
  bool IsValid(Value value) const { return value >= valid_.low && value <= valid_.high; }

  void Count(Value value) {
    max_ = std::max<int>(max_, value);
    min_ = std::min<int>(min_, value);
    sum_ += static_cast<std::uint64_t>(value);
    above_ += value > high_;
    below_ += value < low_;
    ++validCount_;
  }

  const int shift_;
  const ValidRange valid_;
  const Value high_;
  const Value low_;
  EventScanner scanner_;
  int max_ = 0;
  int min_ = 255;
  std::uint64_t sum_ = 0;
  int above_ = 0;
  int below_ = 0;
  int validCount_ = 0;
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

// The whole-recording figures and the valid readings of each channel.
struct ScanFigures {
  RecordingStats stats;
  int spo2Valid = 0;
  int prValid = 0;
};

// One pass over the samples that fills both event lists and returns the whole-recording figures;
// the lists still lack their summaries.
ScanFigures ScanSamples(std::span<const SampleRecord> samples, const AnalysisThresholds& limits,
                        AnalysisResults& results) {
  if (samples.empty()) return ScanFigures{};
  ChannelPass spo2(kSpo2Shift, kSpo2Valid, samples[0], limits.satHigh, limits.satLow,
                   limits.desatEvent, kSpo2MinEventLength, results.spo2Events);
  ChannelPass pr(kPulseRateShift, kPulseRateValid, samples[0], limits.prHigh, limits.prLow,
                 limits.pulseEvent, kPrMinEventLength, results.prEvents);
  SampleBlock block(samples[0]);
  for (int begin = 1; begin < static_cast<int>(samples.size()); begin += kBlockLength) {
    block.Take(samples, begin);
    spo2.Add(block);
    pr.Add(block);
  }
  spo2.Finish();
  pr.Finish();
  return ScanFigures{.stats = RecordingStats{.nSpo2Max = spo2.Max(),
                                             .nSpo2Min = spo2.Min(),
                                             .nSpo2Avg = spo2.Average(),
                                             .nSpo2AboveCount = spo2.Above(),
                                             .nSpo2BelowCount = spo2.Below(),
                                             .nPrMax = pr.Max(),
                                             .nPrMin = pr.Min(),
                                             .nPrAvg = pr.Average(),
                                             .nPrAboveCount = pr.Above(),
                                             .nPrBelowCount = pr.Below()},
                     .spo2Valid = spo2.ValidCount(),
                     .prValid = pr.ValidCount()};
}

// Hours of a channel's valid readings: the index is events per hour of them.
float ValidHours(int validSeconds) {
  return static_cast<float>(static_cast<double>(validSeconds) / 3600.0);
}

// Condenses the event lists found by ScanSamples.
void CompleteEvents(const ScanFigures& figures, AnalysisResults& results) {
  Summarise(results, kSpo2Members, ValidHours(figures.spo2Valid));
  Summarise(results, kPrMembers, ValidHours(figures.prValid));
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
  // The event scan shares its pass over the samples with the figures.
  const ScanFigures figures = ScanSamples(samples, thresholds, results);
  results.g_Stats = figures.stats;
  CompleteEvents(figures, results);
}

void DetectEvents(std::span<const SampleRecord> samples, int desatThreshold, int pulseThreshold,
                  AnalysisResults& results) {
  const ScanFigures figures = ScanSamples(
      samples, AnalysisThresholds{.desatEvent = desatThreshold, .pulseEvent = pulseThreshold},
      results);
  CompleteEvents(figures, results);
}

}  // namespace nivarel
