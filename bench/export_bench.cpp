// The text, .xls and .xlsx exports of a quarter and of a whole day of samples, and the EDF+ export
// of the longest recording (144 hours): time, and how far the process's peak memory rises above
// what it held before the export started.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "analysis/statistics.h"
#include "demo_recording.h"
#include "formats/edf_export.h"
#include "formats/text_export.h"
#include "formats/xls_export.h"
#include "formats/xlsx_export.h"
#include "process_status.h"

namespace nivarel {
namespace {

using Exporter = WriteResult (*)(const Recording&, int, const std::filesystem::path&);

// Starts a new peak-memory measurement for the process.
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_Export(benchmark::State& state, Exporter exporter, const char* extension) {
  const int count = static_cast<int>(state.range(0));
  auto store = std::make_unique<RecordingStore>();
  const auto samples = MakeDemoRecording(3, count);
  std::copy(samples.begin(), samples.end(), store->g_Samples.begin());
  store->g_nSampleCount = count;
  const auto path =
      std::filesystem::temp_directory_path() / ("nivarel-bench-export." + std::string(extension));
  long growthKb = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    const long before = StatusKb("VmRSS");
    if (!exporter(DisplayedRecording(*store), 1, path)) state.SkipWithError("export failed");
    growthKb = std::max(growthKb, StatusKb("VmHWM") - before);
  }
  state.counters["peakGrowthKiB"] = static_cast<double>(growthKb);
  state.counters["fileKiB"] = static_cast<double>(std::filesystem::file_size(path) / 1024);
  state.SetItemsProcessed(state.iterations() * count);
  std::filesystem::remove(path);
}

// The events are found once, before the timing.
void BM_EdfExport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto store = std::make_unique<RecordingStore>();
  store->ReplaceSamples(MakeDemoRecording(3, count));
  const Recording recording = DisplayedRecording(*store);
  AnalysisResults results;
  ComputeStatistics(recording.samples, AnalysisThresholds{}, results);
  const auto path = std::filesystem::temp_directory_path() / "nivarel-bench-export.edf";
  long growthKb = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    const long before = StatusKb("VmRSS");
    if (!ExportEdf(recording, results, path)) state.SkipWithError("export failed");
    growthKb = std::max(growthKb, StatusKb("VmHWM") - before);
  }
  state.counters["peakGrowthKiB"] = static_cast<double>(growthKb);
  state.counters["fileKiB"] = static_cast<double>(std::filesystem::file_size(path) / 1024);
  state.SetItemsProcessed(state.iterations() * count);
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_Export, text, ExportText, "txt")
    ->Arg(65532)
    ->Arg(259200)
    ->Unit(benchmark::kMillisecond);
// The workbooks as the viewer writes them: every row reported to a progress window.
WriteResult XlsWithProgress(const Recording& recording, int unitSetup,
                            const std::filesystem::path& path) {
  int rows = 0;
  return ExportXls(recording, unitSetup, path, [&rows](int done, int) { rows = done; });
}

WriteResult XlsxWithProgress(const Recording& recording, int unitSetup,
                             const std::filesystem::path& path) {
  int rows = 0;
  return ExportXlsx(recording, unitSetup, path, [&rows](int done, int) { rows = done; });
}

BENCHMARK_CAPTURE(BM_Export, xls, XlsWithProgress, "xls")
    ->Arg(65532)
    ->Arg(259200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, xlsx, XlsxWithProgress, "xlsx")
    ->Arg(65532)
    ->Arg(259200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdfExport)->Arg(518400)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivarel

BENCHMARK_MAIN();
