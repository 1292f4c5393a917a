// Statistics and event detection, and the clinical figures, over the largest recording the store
// holds, beside one plain pass that only reads every sample's two values.
#include <benchmark/benchmark.h>

#include "analysis/clinical_figures.h"
#include "analysis/statistics.h"
#include "demo_recording.h"

namespace nivarel {
namespace {

const std::vector<SampleRecord>& Samples() {
  static const std::vector<SampleRecord> samples = MakeDemoRecording(3, kMaxSamples);
  return samples;
}

void BM_PlainPass(benchmark::State& state) {
  const auto& samples = Samples();
  for (auto _ : state) {
    long sum = 0;
    for (const SampleRecord& s : samples) sum += s.bySpo2 + s.byPulseRate;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kMaxSamples);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_StatisticsAndEvents(benchmark::State& state) {
  const auto& samples = Samples();
  AnalysisResults results;
  for (auto _ : state) {
    ComputeStatistics(samples, AnalysisThresholds{}, results);
    benchmark::DoNotOptimize(results.m_nSpo2Events);
  }
  state.SetItemsProcessed(state.iterations() * kMaxSamples);
  state.counters["spo2Events"] = results.m_nSpo2Events;
  state.counters["prEvents"] = results.m_nPrEvents;
}
BENCHMARK(BM_StatisticsAndEvents)->Unit(benchmark::kMillisecond);

void BM_ClinicalFigures(benchmark::State& state) {
  const auto& samples = Samples();
  ClinicalFigures figures;
  for (auto _ : state) {
    figures = ComputeClinicalFigures(samples);
    benchmark::DoNotOptimize(figures);
  }
  state.SetItemsProcessed(state.iterations() * kMaxSamples);
  state.counters["odi3Events"] = figures.odi3Events;
  state.counters["odi4Events"] = figures.odi4Events;
}
BENCHMARK(BM_ClinicalFigures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivarel

BENCHMARK_MAIN();
