// Reading other oximeters' nights: an 8-hour EDF+ file with 10 signals at 25 Hz (16.7 MB) and a
// 10-hour phone-app CSV with a row every 4 seconds, each through `nivarel-cli info FILE` as a
// timed command (its wall time and its peak memory), and each opened into the store as the
// viewer does (time only: the pages of the generated files stay with this process).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "foreign_nights.h"
#include "formats/recording_files.h"
#include "process_status.h"
#include "store/file_io.h"

namespace nivarel {
namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("nivarel-bench-nights-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

constexpr DemoTime kEvening{2024, 3, 14, 22, 30, 0};

fs::path EdfNight() {
  const fs::path path = Folder() / "lab.edf";
  if (fs::exists(path)) return path;
  demo::EdfLayout layout;
  layout.signalLayouts = {{"SpO2", demo::EdfValue::kSpo2, 25},
                          {"Pulse", demo::EdfValue::kPulse, 25}};
  for (const char* other : {"EEG Fpz-Cz", "EOG", "EMG", "Resp", "Flow", "Snore", "Pos", "Leg"}) {
    layout.signalLayouts.push_back({other, demo::EdfValue::kOther, 25, -500, 500, -32768, 32767});
  }
  const demo::NightPlan night{kEvening, 1, demo::MixedReadings(8 * 3600, 1)};
  WriteFileReplacing(path, demo::EdfFile(night, layout));
  return path;
}

fs::path CsvNight() {
  const fs::path path = Folder() / "phone.csv";
  if (fs::exists(path)) return path;
  const demo::NightPlan night{kEvening, 4, demo::MixedReadings(10 * 900, 2)};
  WriteFileReplacing(path, std::string_view(demo::PhoneAppCsv(demo::RowsOf(night), {})));
  return path;
}

void BM_OpenRecording(benchmark::State& state, fs::path (*night)()) {
  const fs::path path = night();
  const PatientFile patients(Folder() / "bldb" / "pationtrec.dat");
  auto store = std::make_unique<RecordingStore>();
  for (auto _ : state) {
    if (OpenRecording(*store, path, patients)) state.SkipWithError("the night was not read");
  }
  state.counters["samples"] = store->g_nSampleCount;
  state.counters["fileKiB"] = static_cast<double>(fs::file_size(path) / 1024);
}

// nivarel-cli info FILE: its wall time, and its peak memory as the kernel counted it. A forked
// child starts out holding the pages this process holds, so these run first, while it holds
// little (benchRssMiB: what it held at the fork, the most the figure can owe to it).
void BM_CliInfo(benchmark::State& state, fs::path (*night)()) {
  const std::string path = night().string();
  long peakKb = 0;
  long benchKb = 0;
  for (auto _ : state) {
    benchKb = std::max(benchKb, StatusKb("VmRSS"));
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      ::execl(NIVAREL_CLI, NIVAREL_CLI, "info", path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("info failed");
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peakMiB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["benchRssMiB"] = static_cast<double>(benchKb) / 1024.0;
}

BENCHMARK_CAPTURE(BM_CliInfo, edf_plus_8h_25Hz_10_signals, EdfNight)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliInfo, phone_app_csv_10h_4s, CsvNight)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenRecording, edf_plus_8h_25Hz_10_signals, EdfNight)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenRecording, phone_app_csv_10h_4s, CsvNight)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivarel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(nivarel::Folder());
  return 0;
}
