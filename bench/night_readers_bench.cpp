// Reading other oximeters' nights: an 8-hour EDF+ file with 10 signals at 25 Hz (16.7 MB) and a
// 10-hour phone-app CSV with a row every 4 seconds, each through `nivarel-cli info FILE` as a
// timed command (its wall time and its peak memory), and each opened into the store as the
// viewer does (time only: the pages of the generated files stay with this process).
// Then files no night can come from, at 20 MB and 1 GB, each refused by `nivarel-cli info` in
// bounded memory: a phone-app header and nothing but empty lines, a header and one endless line,
// a header line that is all commas, and 10^7 rows a second apart (280 MB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Writes `path` as `start`, then `fill` over and over up to `size` bytes, a chunk at a time.
fs::path Pathological(const std::string& name, const std::string& start, const std::string& fill,
                      std::uint64_t size) {
  const fs::path path = Folder() / name;
  if (fs::exists(path)) return path;
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += fill;
  const ScopedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  std::uint64_t written = 0;
  auto put = [&](const std::string& bytes, std::uint64_t most) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), most));
    if (::write(file.get(), bytes.data(), count) != static_cast<ssize_t>(count)) return false;
    written += count;
    return true;
  };
  bool ok = put(start, size);
  while (ok && written < size) ok = put(chunk, size - written);
  if (!ok) fs::remove(path);
  return path;
}

constexpr std::uint64_t k20MB = 20'000'000;
constexpr std::uint64_t k1GB = 1'000'000'000;
const std::string kPhoneHeader = "Time,Oxygen Level,Pulse Rate,Motion\n";

fs::path EmptyLines20MB() {
  return Pathological("empty_lines_20MB.csv", kPhoneHeader, "\n", k20MB);
}
fs::path EmptyLines1GB() {
  return Pathological("empty_lines_1GB.csv", kPhoneHeader, "\n", k1GB);
}
fs::path LongLine20MB() {
  return Pathological("long_line_20MB.csv", kPhoneHeader, ",", k20MB);
}
fs::path LongLine1GB() {
  return Pathological("long_line_1GB.csv", kPhoneHeader, ",", k1GB);
}
fs::path HeaderOfCommas20MB() {
  return Pathological("header_of_commas_20MB.csv", "Time,Oxygen Level", ",", k20MB);
}
fs::path HeaderOfCommas1GB() {
  return Pathological("header_of_commas_1GB.csv", "Time,Oxygen Level", ",", k1GB);
}

// Rows a second apart from the evening on, `count` of them.
fs::path RowsASecondApart(const std::string& name, std::uint64_t count) {
  const fs::path path = Folder() / name;
  if (fs::exists(path)) return path;
  constexpr std::uint64_t kRowsAtOnce = 100'000;
  const ScopedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  bool ok = ::write(file.get(), kPhoneHeader.data(), kPhoneHeader.size()) > 0;
  for (std::uint64_t first = 0; ok && first < count; first += kRowsAtOnce) {
    const auto rows = static_cast<int>(std::min(kRowsAtOnce, count - first));
    std::vector<demo::Row> part;
    part.reserve(static_cast<std::size_t>(rows));
    DemoTime time = demo::Later(kEvening, static_cast<long long>(first));
    for (int i = 0; i < rows; ++i, time = demo::Later(time, 1)) part.push_back({time, {97, 60}});
    std::string text = demo::PhoneAppCsv(part, {});
    text.erase(0, kPhoneHeader.size());
    ok = ::write(file.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  if (!ok) fs::remove(path);
  return path;
}

fs::path Rows20MB() {
  return RowsASecondApart("rows_20MB.csv", k20MB / 28);
}
fs::path Rows10Million() {
  return RowsASecondApart("rows_10_million.csv", 10'000'000);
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
void BM_CliInfo(benchmark::State& state, fs::path (*night)(), int exitStatus) {
  const std::string path = night().string();
  long peakKb = 0;
  long benchKb = 0;
  for (auto _ : state) {
    benchKb = std::max(benchKb, StatusKb("VmRSS"));
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
      ::execl(NIVAREL_CLI, NIVAREL_CLI, "info", path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != exitStatus) {
      state.SkipWithError("info ended otherwise than expected");
    }
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peakMiB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["benchRssMiB"] = static_cast<double>(benchKb) / 1024.0;
  state.counters["fileMB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

BENCHMARK_CAPTURE(BM_CliInfo, edf_plus_8h_25Hz_10_signals, EdfNight, 0)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliInfo, phone_app_csv_10h_4s, CsvNight, 0)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// Refused, each in bounded memory: exit status 1.
#define NIVAREL_REFUSED(name, file)                      \
  BENCHMARK_CAPTURE(BM_CliInfo, refused_##name, file, 1) \
      ->UseManualTime()                                  \
      ->Iterations(2)                                    \
      ->Unit(benchmark::kMillisecond)
NIVAREL_REFUSED(empty_lines_20MB, EmptyLines20MB);
NIVAREL_REFUSED(empty_lines_1GB, EmptyLines1GB);
NIVAREL_REFUSED(long_line_20MB, LongLine20MB);
NIVAREL_REFUSED(long_line_1GB, LongLine1GB);
NIVAREL_REFUSED(header_of_commas_20MB, HeaderOfCommas20MB);
NIVAREL_REFUSED(header_of_commas_1GB, HeaderOfCommas1GB);
NIVAREL_REFUSED(rows_20MB, Rows20MB);
NIVAREL_REFUSED(rows_10_million, Rows10Million);
#undef NIVAREL_REFUSED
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
