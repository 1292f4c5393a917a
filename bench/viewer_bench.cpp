// The viewer as a user meets it, for the largest recording (518 400 samples):
// - start to first painted Trend page: the real nivarel program, offscreen, without the splash,
//   started on the file and ended once its window has painted (--snapshot); with its peak memory;
// - "Analysis" to the painted analysis page, in a 1920 x 1080 main window.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <memory>

#include "app/main_frame.h"
#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/recording.h"

namespace nivarel {
namespace {

std::filesystem::path BenchFolder() {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("nivarel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    auto store = std::make_unique<RecordingStore>();
    store->ReplaceSamples(MakeDemoRecording(1, kMaxSamples));
    WriteDatFile(DisplayedRecording(*store), path / "night.dat");
    return path;
  }();
  return folder;
}

void BM_StartToFirstTrendPage(benchmark::State& state) {
  const auto folder = BenchFolder();
  const std::string file = (folder / "night.dat").string();
  const std::string picture = (folder / "window.png").string();
  long peakKb = 0;
  for (auto _ : state) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("TMPDIR", folder.c_str(), 1);
      ::execl(NIVAREL_PROGRAM, NIVAREL_PROGRAM, "--no-splash", "--snapshot", picture.c_str(),
              file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("nivarel failed");
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_StartToFirstTrendPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalysisToPaintedPage(benchmark::State& state) {
  const auto folder = BenchFolder();
  auto store = std::make_unique<RecordingStore>();
  const Settings settings(folder / "Nivarel.ini");
  const PatientFile patients(folder / "bldb" / "pationtrec.dat");
  app::CMainFrame frame(*store, settings, patients);
  frame.setGeometry(0, 0, 1920, 1080);
  frame.show();
  frame.OpenSavedFile(folder / "night.dat");
  for (auto _ : state) {
    frame.ShowAnalysis();
    benchmark::DoNotOptimize(frame.activeView()->grab());
  }
}
BENCHMARK(BM_AnalysisToPaintedPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivarel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(nivarel::BenchFolder());
  return 0;
}
