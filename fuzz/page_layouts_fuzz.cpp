#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/statistics.h"
#include "store/recording_store.h"
#include "views/analysis_page.h"
#include "views/recording_canvas.h"
#include "views/table_page.h"
#include "views/trend_page.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define NIVAREL_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define NIVAREL_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#endif
#endif
#ifndef NIVAREL_POISON
#define NIVAREL_POISON(address, bytes) ((void)(address), (void)(bytes))
#define NIVAREL_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace {

using nivarel::RecordingStore;
using nivarel::SampleRecord;
namespace views = nivarel::views;

constexpr int kMostSamples = 5000;
constexpr int kLargestSide = 20000;
constexpr int kMostActions = 24;

// One store for every run: building one clears several megabytes. The samples past the
// recording are poisoned, so that a page reading beyond its samples is reported.
RecordingStore& sharedStore() {
  static RecordingStore store;
  return store;
}

void fillRecording(RecordingStore& store, int count, const std::vector<std::uint8_t>& bytes) {
  std::vector<SampleRecord>& samples = store.g_Samples;
  const std::size_t all = samples.size() * sizeof(SampleRecord);
  NIVAREL_UNPOISON(samples.data(), all);
  for (int i = 0; i < count; ++i) {
    std::uint8_t sample[nivarel::kSampleFileSize] = {};
    for (std::size_t b = 0; b < nivarel::kSampleFileSize && !bytes.empty(); ++b) {
      sample[b] = bytes[(i * nivarel::kSampleFileSize + b) % bytes.size()];
    }
    samples[i] = nivarel::DecodeSample(sample);
  }
  store.g_nSampleCount = count;
  NIVAREL_POISON(samples.data() + count, all - count * sizeof(SampleRecord));
}

views::Rect drawingRect(FuzzedDataProvider& input) {
  const int width = input.ConsumeIntegralInRange(0, kLargestSide);
  const int height = input.ConsumeIntegralInRange(0, kLargestSide);
  return {0, 0, width, height};
}

// What a user does to the trend view: pages, a roll step, the mouse and the cursor keys.
void useTrendView(FuzzedDataProvider& input, RecordingStore& store,
                  const views::PageSettings& settings) {
  views::TrendViewModel trend(store);
  trend.SetRollStep(input.ConsumeIntegral<int>());
  trend.SetScreenRect(drawingRect(input));
  const int actions = input.ConsumeIntegralInRange(0, kMostActions);
  for (int i = 0; i < actions; ++i) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
      case 0:
        trend.PageUp();
        break;
      case 1:
        trend.PageDown();
        break;
      case 2:
        trend.MouseMove({input.ConsumeIntegralInRange(-10, kLargestSide + 10),
                         input.ConsumeIntegralInRange(-10, kLargestSide + 10)});
        break;
      case 3:
        trend.KeyLeft();
        break;
      case 4:
        trend.KeyRight();
        break;
      case 5:
        trend.SetScreenRect(drawingRect(input));
        trend.Resized();
        break;
      case 6: {
        views::testing::RecordingCanvas canvas;
        trend.PaintScreen(canvas, settings);
        break;
      }
      default: {
        views::testing::RecordingCanvas paper;
        trend.PaintPaper(paper, drawingRect(input), settings);
        break;
      }
    }
  }
  views::testing::RecordingCanvas canvas;
  trend.PaintScreen(canvas, settings);
}

}  // namespace

// Lays out the trend, table and analysis pages of an arbitrary recording at any size, on any
// page, with any roll step and cursor: no crash, no undefined behaviour, no read past the
// samples.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  RecordingStore& store = sharedStore();
  nivarel::PatientBytes patient{};
  input.ConsumeData(patient.data(), patient.size());
  store.g_Patient = nivarel::DecodePatient(patient);
  store.g_nViewPage = input.ConsumeIntegralInRange(0, std::numeric_limits<int>::max());
  const views::PageSettings settings{input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>(),
                                     input.ConsumeIntegral<int>()};
  nivarel::AnalysisThresholds thresholds;
  thresholds.satHigh = input.ConsumeIntegralInRange(0, 255);
  thresholds.satLow = input.ConsumeIntegralInRange(0, 255);
  thresholds.prHigh = input.ConsumeIntegralInRange(0, 255);
  thresholds.prLow = input.ConsumeIntegralInRange(0, 255);
  thresholds.desatEvent = input.ConsumeIntegralInRange(0, 255);
  thresholds.pulseEvent = input.ConsumeIntegralInRange(0, 255);
  const int count = input.ConsumeIntegralInRange(0, kMostSamples);
  const views::Rect tableRect = drawingRect(input);
  const views::Rect analysisRect = drawingRect(input);
  const bool paper = input.ConsumeBool();
  const int trendBytes = input.ConsumeIntegralInRange<int>(0, 64);
  std::vector<std::uint8_t> trendInput = input.ConsumeBytes<std::uint8_t>(trendBytes);
  fillRecording(store, count, input.ConsumeRemainingBytes<std::uint8_t>());

  views::testing::RecordingCanvas table;
  views::DrawTablePage(table, tableRect, {store, store.g_nViewPage, settings});

  nivarel::AnalysisResults results;
  nivarel::ComputeStatistics(std::span(store.g_Samples.data(), static_cast<std::size_t>(count)),
                             thresholds, results);
  views::testing::RecordingCanvas analysis;
  views::DrawAnalysisPage(analysis, analysisRect, paper, {store, results, settings});

  FuzzedDataProvider trendActions(trendInput.data(), trendInput.size());
  useTrendView(trendActions, store, settings);
  return 0;
}
