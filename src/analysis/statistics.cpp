#include "analysis/statistics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace nivarel {
namespace {

// The per-channel state of the event scan. The fall that opens an event is measured from the
// top of an unbroken non-rising stretch (a rise restarts the stretch); the event lasts while the
// value stays at or below the level fixed when it opened. Outside an event the step is written
// without branches on the data, which rise and fall at random from one second to the next; the
// state stays in registers because nothing outside the loop holds its address.
class EventScanner {
 public:
  explicit EventScanner(int threshold) : threshold_(threshold) {}

  // True when the event that was open ended before sample k.
  bool Step(int k, int prev, int cur) {
    if (inEvent_) {
      if (cur > level_) {
        inEvent_ = false;
        inRun_ = false;
        return true;
      }
      ++n_;
      return false;
    }
    const bool falls = cur <= prev;
    top_ = inRun_ ? top_ : prev;
    inRun_ = falls;
    if (falls & (top_ - cur >= threshold_)) {
      level_ = top_ - threshold_;
      n_ = 1;
      start_ = k;
      trig_ = prev - cur;
      inEvent_ = true;
    }
    return false;
  }

  // True when an event is still open at the end of the recording; it ends with the last sample.
  bool Finish() const { return inEvent_; }

  EventNode Ended() const {
    return EventNode{.nStart = start_, .nLength = n_, .nTriggerDrop = trig_};
  }

 private:
  const int threshold_;
  bool inEvent_ = false;
  bool inRun_ = false;
  int top_ = 0;
  int level_ = 0;
  int n_ = 0;
  int start_ = 0;
  int trig_ = 0;  // the fall of the step at which the event opened
};

// Events shorter than the channel's minimum length are dropped without trace.
void KeepIfLongEnough(const EventNode& event, int minLength, std::vector<EventNode>& events) {
  if (event.nLength >= minLength) events.push_back(event);
}

template <typename Value>
void FillExtremes(std::span<const SampleRecord> samples, Value value,
                  std::vector<EventNode>& events) {
  for (EventNode& event : events) {
    int high = value(samples[event.nStart]);
    int low = high;
    for (int k = event.nStart + 1; k < event.nStart + event.nLength; ++k) {
      high = std::max(high, value(samples[k]));
      low = std::min(low, value(samples[k]));
    }
    event.nMax = high;
    event.nMin = low;
  }
}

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

// How many samples hold each value of one channel. Extremes, sum and threshold counts all follow
// from the 256 counts, so the pass over the samples only counts.
using Histogram = std::array<std::uint32_t, 256>;

struct ChannelFigures {
  int max = 0;
  int min = 0;
  int avg = 0;
  int above = 0;
  int below = 0;
};

ChannelFigures FiguresOf(const Histogram& histogram, std::size_t count, int high, int low) {
  ChannelFigures figures{.max = -1, .min = -1};
  std::uint64_t sum = 0;  // exact; converted to double for the mean
  for (int value = 0; value < 256; ++value) {
    const std::uint32_t n = histogram[value];
    if (n == 0) continue;
    if (figures.min < 0) figures.min = value;
    figures.max = value;
    sum += std::uint64_t{n} * static_cast<std::uint64_t>(value);
    if (value > high) figures.above += static_cast<int>(n);
    if (value < low) figures.below += static_cast<int>(n);
  }
  figures.avg = static_cast<int>(static_cast<double>(sum) / static_cast<double>(count));
  return figures;
}

void FillRecordingStats(std::span<const SampleRecord> samples, const AnalysisThresholds& limits,
                        RecordingStats& stats) {
  stats = RecordingStats{};
  if (samples.empty()) return;
  // Two histograms per channel taken in turns, so that a run of equal values does not make each
  // count wait for the one before.
  std::array<Histogram, 2> spo2{}, pr{};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ++spo2[i & 1][samples[i].bySpo2];
    ++pr[i & 1][samples[i].byPulseRate];
  }
  for (int value = 0; value < 256; ++value) {
    spo2[0][value] += spo2[1][value];
    pr[0][value] += pr[1][value];
  }
  const ChannelFigures s = FiguresOf(spo2[0], samples.size(), limits.satHigh, limits.satLow);
  const ChannelFigures p = FiguresOf(pr[0], samples.size(), limits.prHigh, limits.prLow);
  stats = RecordingStats{
      .nSpo2Max = s.max,
      .nSpo2Min = s.min,
      .nSpo2Avg = s.avg,
      .nSpo2AboveCount = s.above,
      .nSpo2BelowCount = s.below,
      .nPrMax = p.max,
      .nPrMin = p.min,
      .nPrAvg = p.avg,
      .nPrAboveCount = p.above,
      .nPrBelowCount = p.below,
  };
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
  FillRecordingStats(samples, thresholds, results.g_Stats);
  DetectEvents(samples, thresholds.desatEvent, thresholds.pulseEvent, results);
}

void DetectEvents(std::span<const SampleRecord> samples, int desatThreshold, int pulseThreshold,
                  AnalysisResults& results) {
  EventScanner spo2(desatThreshold);
  EventScanner pr(pulseThreshold);
  const int count = static_cast<int>(samples.size());
  for (int k = 1; k < count; ++k) {
    if (spo2.Step(k, samples[k - 1].bySpo2, samples[k].bySpo2)) {
      KeepIfLongEnough(spo2.Ended(), kSpo2MinEventLength, results.spo2Events);
    }
    if (pr.Step(k, samples[k - 1].byPulseRate, samples[k].byPulseRate)) {
      KeepIfLongEnough(pr.Ended(), kPrMinEventLength, results.prEvents);
    }
  }
  if (spo2.Finish()) KeepIfLongEnough(spo2.Ended(), kSpo2MinEventLength, results.spo2Events);
  if (pr.Finish()) KeepIfLongEnough(pr.Ended(), kPrMinEventLength, results.prEvents);
  FillExtremes(
      samples, [](const SampleRecord& s) -> int { return s.bySpo2; }, results.spo2Events);
  FillExtremes(
      samples, [](const SampleRecord& s) -> int { return s.byPulseRate; }, results.prEvents);

  const float hours = static_cast<float>(static_cast<double>(count) / 3600.0);
  Summarise(results, kSpo2Members, hours);
  Summarise(results, kPrMembers, hours);
}

}  // namespace nivarel
