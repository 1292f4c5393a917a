#include "analysis/statistics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nivarel {
namespace {

using ChannelValue = std::uint8_t SampleRecord::*;

// The per-channel state of the event scan. The fall that opens an event is measured from the
// top of an unbroken non-rising stretch; the event lasts while the value stays at or below the
// level fixed when it opened.
class EventScanner {
 public:
  EventScanner(int threshold, int minLength, std::vector<EventNode>& events)
      : threshold_(threshold), minLength_(minLength), events_(events) {}

  void Step(int k, int prev, int cur, bool last) {
    if (inEvent_) {
      if (cur > level_) {
        inEvent_ = false;
        inRun_ = false;
        Keep();
      } else {
        ++n_;
        if (last) Keep();
      }
      return;
    }
    if (cur > prev) {
      inRun_ = false;
      return;
    }
    n_ = 0;
    trig_ = prev - cur;
    if (!inRun_) {
      top_ = prev;
      inRun_ = true;
    }
    if (top_ - cur >= threshold_) {
      level_ = top_ - threshold_;
      n_ = 1;
      start_ = k;
      inEvent_ = true;
      if (last) Keep();
    }
  }

 private:
  void Keep() {
    if (n_ >= minLength_) {
      events_.push_back(EventNode{.nStart = start_, .nLength = n_, .nTriggerDrop = trig_});
    }
    n_ = 0;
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
  int trig_ = 0;
};

void FillExtremes(std::span<const SampleRecord> samples, ChannelValue value,
                  std::vector<EventNode>& events) {
  for (EventNode& event : events) {
    const auto first = samples.begin() + event.nStart;
    const auto [low, high] = std::minmax_element(
        first, first + event.nLength,
        [value](const SampleRecord& a, const SampleRecord& b) { return a.*value < b.*value; });
    event.nMax = (*high).*value;
    event.nMin = (*low).*value;
  }
}

struct ChannelSummary {
  int totalDur = 0;
  int avgDur = 0;
  int avgMax = 0;
  int avgMin = 0;
  int maxDrop = 0;
  int maxDur = 0;
};

ChannelSummary Summarise(const std::vector<EventNode>& events) {
  ChannelSummary summary;
  int sumMax = 0;
  int sumMin = 0;
  for (const EventNode& event : events) {
    summary.totalDur += event.nLength;
    sumMax += event.nMax;
    sumMin += event.nMin;
    summary.maxDrop = std::max(summary.maxDrop, event.nTriggerDrop);
    summary.maxDur = std::max(summary.maxDur, event.nLength);
  }
  if (const int count = static_cast<int>(events.size()); count != 0) {
    summary.avgMax = sumMax / count;
    summary.avgMin = sumMin / count;
    summary.avgDur = summary.totalDur / count;
  }
  return summary;
}

void FillRecordingStats(std::span<const SampleRecord> samples, const AnalysisThresholds& limits,
                        RecordingStats& stats) {
  stats = RecordingStats{};
  if (samples.empty()) return;
  stats.nSpo2Max = stats.nSpo2Min = samples[0].bySpo2;
  stats.nPrMax = stats.nPrMin = samples[0].byPulseRate;
  double spo2Sum = 0;
  double prSum = 0;
  for (const SampleRecord& sample : samples) {
    const int s = sample.bySpo2;
    const int p = sample.byPulseRate;
    stats.nSpo2AboveCount += s > limits.satHigh;
    stats.nSpo2BelowCount += s < limits.satLow;
    stats.nPrAboveCount += p > limits.prHigh;
    stats.nPrBelowCount += p < limits.prLow;
    spo2Sum += s;
    prSum += p;
    stats.nSpo2Max = std::max(stats.nSpo2Max, s);
    stats.nSpo2Min = std::min(stats.nSpo2Min, s);
    stats.nPrMax = std::max(stats.nPrMax, p);
    stats.nPrMin = std::min(stats.nPrMin, p);
  }
  const double count = static_cast<double>(samples.size());
  stats.nSpo2Avg = static_cast<int>(spo2Sum / count);
  stats.nPrAvg = static_cast<int>(prSum / count);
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
  EventScanner spo2(desatThreshold, kSpo2MinEventLength, results.spo2Events);
  EventScanner pr(pulseThreshold, kPrMinEventLength, results.prEvents);
  const int count = static_cast<int>(samples.size());
  for (int k = 1; k < count; ++k) {
    const bool last = k == count - 1;
    spo2.Step(k, samples[k - 1].bySpo2, samples[k].bySpo2, last);
    pr.Step(k, samples[k - 1].byPulseRate, samples[k].byPulseRate, last);
  }
  FillExtremes(samples, &SampleRecord::bySpo2, results.spo2Events);
  FillExtremes(samples, &SampleRecord::byPulseRate, results.prEvents);

  results.m_nSpo2Events = static_cast<int>(results.spo2Events.size());
  results.m_nPrEvents = static_cast<int>(results.prEvents.size());
  const float hours = static_cast<float>(static_cast<double>(count) / 3600.0);
  if (hours != 0.0f) {
    results.m_fSpo2Index = static_cast<float>(results.m_nSpo2Events) / hours;
    results.m_fPrIndex = static_cast<float>(results.m_nPrEvents) / hours;
  }

  const ChannelSummary spo2Summary = Summarise(results.spo2Events);
  results.m_nSpo2TotalDur = spo2Summary.totalDur;
  results.m_nSpo2AvgDur = spo2Summary.avgDur;
  results.m_nSpo2AvgMax = spo2Summary.avgMax;
  results.m_nSpo2AvgMin = spo2Summary.avgMin;
  results.m_nSpo2MaxDrop = spo2Summary.maxDrop;
  results.m_nSpo2MaxDur = spo2Summary.maxDur;
  const ChannelSummary prSummary = Summarise(results.prEvents);
  results.m_nPrTotalDur = prSummary.totalDur;
  results.m_nPrAvgDur = prSummary.avgDur;
  results.m_nPrAvgMax = prSummary.avgMax;
  results.m_nPrAvgMin = prSummary.avgMin;
  results.m_nPrMaxDrop = prSummary.maxDrop;
  results.m_nPrMaxDur = prSummary.maxDur;
}

}  // namespace nivarel
