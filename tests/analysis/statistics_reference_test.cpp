// Compares ComputeStatistics with a plain, step-by-step implementation of the same rules over
// many generated series: every event, every summary figure and every whole-recording figure.
#include "analysis/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/clinical_figures.h"

namespace nivarel {
namespace {

// One channel of the event scan, one sample at a time, kept as simple as the rules read.
struct ReferenceChannel {
  ReferenceChannel(int eventThreshold, int eventMinLength)
      : threshold(eventThreshold), minLength(eventMinLength) {}

  int threshold;
  int minLength;
  std::vector<EventNode> events;
  bool inEvent = false;
  bool inRun = false;
  int top = 0;
  int level = 0;
  int n = 0;
  int start = 0;
  int trig = 0;

  void Keep() {
    if (n >= minLength) events.push_back({.nStart = start, .nLength = n, .nTriggerDrop = trig});
    n = 0;
  }

  // A missing reading: an open event ends with the sample before it.
  void Break() {
    if (inEvent) Keep();
    inEvent = false;
    inRun = false;
  }

  void Step(int k, int prev, int cur, bool last) {
    if (inEvent) {
      if (cur > level) {
        inEvent = false;
        inRun = false;
        Keep();
      } else {
        n += 1;
        if (last) Keep();
      }
    }
    if (!inEvent) {
      if (cur > prev) {
        inRun = false;
      } else {
        n = 0;
        trig = prev - cur;
        if (!inRun) {
          top = prev;
          inRun = true;
        }
        if (top - cur >= threshold) {
          level = top - threshold;
          n = 1;
          start = k;
          inEvent = true;
          if (last) Keep();
        }
      }
    }
  }
};

void ReferenceSummary(const std::vector<SampleRecord>& samples, std::uint8_t SampleRecord::*field,
                      std::vector<EventNode> events, const ChannelMembers& m, float hours,
                      AnalysisResults& results) {
  for (EventNode& event : events) {
    event.nMax = samples[event.nStart].*field;
    event.nMin = samples[event.nStart].*field;
    for (int k = event.nStart; k < event.nStart + event.nLength; ++k) {
      event.nMax = std::max<int>(event.nMax, samples[k].*field);
      event.nMin = std::min<int>(event.nMin, samples[k].*field);
    }
  }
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
  results.*m.events = std::move(events);
}

// One channel's whole-recording figures over its valid readings; all 0 without any.
struct ReferenceFigures {
  int max = 0;
  int min = 0;
  int avg = 0;
  int above = 0;
  int below = 0;
  int valid = 0;
};

ReferenceFigures ChannelFigures(const std::vector<SampleRecord>& samples,
                                std::uint8_t SampleRecord::*field, bool (*isValid)(int), int high,
                                int low) {
  ReferenceFigures f;
  double sum = 0.0;
  for (const SampleRecord& sample : samples) {
    const int value = sample.*field;
    if (!isValid(value)) continue;
    f.max = f.valid == 0 ? value : std::max(f.max, value);
    f.min = f.valid == 0 ? value : std::min(f.min, value);
    f.above += value > high;
    f.below += value < low;
    sum += value;
    ++f.valid;
  }
  if (f.valid != 0) f.avg = static_cast<int>(sum / f.valid);
  return f;
}

// Each unbroken stretch of valid readings on its own: a missing reading ends an open event, the
// next valid one is the first of a new stretch.
std::vector<EventNode> ChannelEvents(const std::vector<SampleRecord>& samples,
                                     std::uint8_t SampleRecord::*field, bool (*isValid)(int),
                                     int threshold, int minLength) {
  ReferenceChannel channel(threshold, minLength);
  const int count = static_cast<int>(samples.size());
  for (int k = 0; k < count; ++k) {
    const int cur = samples[k].*field;
    if (!isValid(cur)) {
      channel.Break();
    } else if (k > 0 && isValid(samples[k - 1].*field)) {
      channel.Step(k, samples[k - 1].*field, cur, k == count - 1);
    }
  }
  return channel.events;
}

AnalysisResults ReferenceStatistics(const std::vector<SampleRecord>& samples,
                                    const AnalysisThresholds& t) {
  AnalysisResults r;
  r.m_nSatHigh = t.satHigh;
  r.m_nSatLow = t.satLow;
  r.m_nPrHigh = t.prHigh;
  r.m_nPrLow = t.prLow;
  const ReferenceFigures spo2 =
      ChannelFigures(samples, &SampleRecord::bySpo2, IsValidSpo2, t.satHigh, t.satLow);
  const ReferenceFigures pr =
      ChannelFigures(samples, &SampleRecord::byPulseRate, IsValidPulseRate, t.prHigh, t.prLow);
  r.g_Stats = RecordingStats{.nSpo2Max = spo2.max,
                             .nSpo2Min = spo2.min,
                             .nSpo2Avg = spo2.avg,
                             .nSpo2AboveCount = spo2.above,
                             .nSpo2BelowCount = spo2.below,
                             .nPrMax = pr.max,
                             .nPrMin = pr.min,
                             .nPrAvg = pr.avg,
                             .nPrAboveCount = pr.above,
                             .nPrBelowCount = pr.below};
  const auto hours = [](int valid) {
    return static_cast<float>(static_cast<double>(valid) / 3600.0);
  };
  ReferenceSummary(
      samples, &SampleRecord::bySpo2,
      ChannelEvents(samples, &SampleRecord::bySpo2, IsValidSpo2, t.desatEvent, kSpo2MinEventLength),
      kSpo2Members, hours(spo2.valid), r);
  ReferenceSummary(samples, &SampleRecord::byPulseRate,
                   ChannelEvents(samples, &SampleRecord::byPulseRate, IsValidPulseRate,
                                 t.pulseEvent, kPrMinEventLength),
                   kPrMembers, hours(pr.valid), r);
  return r;
}

// Series shapes that stress the scan: noise, small and large walks, flat stretches, the ends of
// the value range, and dips that open events anywhere, including at the very end.
// kValidWalk stays within the valid readings of both channels throughout.
enum class Shape { kSmallWalk, kLargeWalk, kFlatStretches, kRangeEnds, kDips, kValidWalk };

class SeriesMaker {
 public:
  explicit SeriesMaker(std::uint32_t seed) : random_(seed) {}

  int Uniform(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  // Mostly the thresholds the setup dialog allows; now and then one a hand-edited file could hold.
  int EventThreshold() { return Uniform(0, 9) == 0 ? Uniform(-3, 300) : Uniform(1, 20); }

  std::vector<int> Make(Shape shape, int length) {
    std::vector<int> values;
    int value = Uniform(0, 255);
    while (static_cast<int>(values.size()) < length) {
      switch (shape) {
        case Shape::kSmallWalk:
          value += Uniform(-2, 2);
          break;
        case Shape::kLargeWalk:
          value += Uniform(-40, 40);
          break;
        case Shape::kFlatStretches:
          if (Uniform(0, 150) == 0) value += Uniform(-25, 25);
          break;
        case Shape::kRangeEnds:
          value = Uniform(0, 3) == 0 ? Uniform(0, 255) : (Uniform(0, 1) == 0 ? 0 : 255);
          break;
        case Shape::kDips:
          AppendDip(values, length);
          continue;
        case Shape::kValidWalk:
          value = std::clamp(value + Uniform(-3, 3), kValidSpo2Low, kValidSpo2High);
          break;
      }
      values.push_back(std::clamp(value, 0, 255));
    }
    return values;
  }

 private:
  // A noisy stretch around a base, then a fall that holds for a while and may climb back.
  void AppendDip(std::vector<int>& values, int length) {
    const int base = Uniform(30, 225);
    for (int i = Uniform(0, 80); i > 0; --i) values.push_back(base + Uniform(-1, 1));
    const int depth = Uniform(0, 25);
    const int fallSteps = Uniform(1, 4);
    for (int i = 1; i <= fallSteps; ++i) values.push_back(base - depth * i / fallSteps);
    for (int i = Uniform(0, 100); i > 0; --i) values.push_back(base - depth + Uniform(-2, 2));
    values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(length)));
  }

  std::mt19937 random_;
};

std::vector<SampleRecord> RecordsOf(const std::vector<int>& spo2, const std::vector<int>& pr) {
  std::vector<SampleRecord> samples(spo2.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i].bySpo2 = static_cast<std::uint8_t>(spo2[i]);
    samples[i].byPulseRate = static_cast<std::uint8_t>(pr[i]);
  }
  return samples;
}

void ExpectSameResults(const AnalysisResults& actual, const AnalysisResults& expected) {
  EXPECT_EQ(actual.spo2Events, expected.spo2Events);
  EXPECT_EQ(actual.prEvents, expected.prEvents);
  EXPECT_TRUE(actual == expected);
}

TEST(ComputeStatisticsReference, AgreesOnGeneratedSeries) {
  const std::vector<int> lengths = {0, 1, 2, 63, 64, 65, 127, 128, 129, 3000, 4321};
  const std::vector<Shape> shapes = {Shape::kSmallWalk, Shape::kLargeWalk, Shape::kFlatStretches,
                                     Shape::kRangeEnds, Shape::kDips,      Shape::kValidWalk};
  SeriesMaker maker(20261214);
  int spo2Events = 0;
  int prEvents = 0;
  for (int round = 0; round < 16; ++round) {
    for (const int length : lengths) {
      for (const Shape spo2Shape : shapes) {
        const Shape prShape = shapes[static_cast<std::size_t>(maker.Uniform(0, 5))];
        // Drawn one after the other: the order of a call's arguments differs between compilers.
        const auto prSeries = maker.Make(prShape, length);
        const auto samples = RecordsOf(maker.Make(spo2Shape, length), prSeries);
        const AnalysisThresholds thresholds{.satHigh = maker.Uniform(-1, 256),
                                            .satLow = maker.Uniform(-1, 256),
                                            .prHigh = maker.Uniform(-1, 256),
                                            .prLow = maker.Uniform(-1, 256),
                                            .desatEvent = maker.EventThreshold(),
                                            .pulseEvent = maker.EventThreshold()};
        SCOPED_TRACE("round " + std::to_string(round) + ", length " + std::to_string(length) +
                     ", shapes " + std::to_string(static_cast<int>(spo2Shape)) + "/" +
                     std::to_string(static_cast<int>(prShape)));
        AnalysisResults actual;
        ComputeStatistics(samples, thresholds, actual);
        const AnalysisResults expected = ReferenceStatistics(samples, thresholds);
        ExpectSameResults(actual, expected);

        // DetectEvents alone fills the event members only.
        AnalysisResults eventsOnly;
        DetectEvents(samples, thresholds.desatEvent, thresholds.pulseEvent, eventsOnly);
        AnalysisResults expectedEvents = expected;
        expectedEvents.m_nSatHigh = expectedEvents.m_nSatLow = 0;
        expectedEvents.m_nPrHigh = expectedEvents.m_nPrLow = 0;
        expectedEvents.g_Stats = RecordingStats{};
        ExpectSameResults(eventsOnly, expectedEvents);
        spo2Events += expected.m_nSpo2Events;
        prEvents += expected.m_nPrEvents;
      }
    }
  }
  // The series must exercise the scan, not just agree on empty lists.
  EXPECT_GT(spo2Events, 500);
  EXPECT_GT(prEvents, 500);
}

// Events placed on every position around block-sized boundaries and at the very end: opening on
// the last sample, still open at the end, and closing just before or after a boundary.
TEST(ComputeStatisticsReference, AgreesOnEventsAtEveryPosition) {
  for (const int length : {63, 64, 65, 127, 128, 129}) {
    for (int start = 1; start < length; ++start) {
      for (const int eventLength : {1, 7, 8, 9, 10, 70}) {
        std::vector<int> spo2(static_cast<std::size_t>(length), 97);
        std::vector<int> pr(static_cast<std::size_t>(length), 70);
        for (int k = start; k < std::min(length, start + eventLength); ++k) {
          spo2[static_cast<std::size_t>(k)] = 93 - k % 2;
          pr[static_cast<std::size_t>(k)] = 64 - k % 3;
        }
        SCOPED_TRACE("length " + std::to_string(length) + ", start " + std::to_string(start) +
                     ", event length " + std::to_string(eventLength));
        const auto samples = RecordsOf(spo2, pr);
        AnalysisResults actual;
        ComputeStatistics(samples, AnalysisThresholds{}, actual);
        ExpectSameResults(actual, ReferenceStatistics(samples, AnalysisThresholds{}));
      }
    }
  }
}

}  // namespace
}  // namespace nivarel
