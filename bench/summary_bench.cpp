// Timed command: nivarel-cli summary over 1 000 eight-hour .dat nights with two jobs (wall time,
// CPU time, peak memory), then over 10 000 nights (the same files linked ten times over) for its
// peak memory, which must not grow with the number of nights.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "process_status.h"
#include "store/dat_file.h"
#include "store/file_io.h"

namespace {

constexpr int kNights = 1000;
constexpr int kEightHours = 8 * 3600;
constexpr int kLinkedCopies = 10;

bool TimeSummary(const std::filesystem::path& nights, const std::filesystem::path& out,
                 int expected) {
  const nivarel::TimedRun run = nivarel::RunTimed(
      {NIVAREL_CLI, "summary", nights.string(), "--jobs", "2", "--out", out.string()});
  std::printf("summary of %d nights of 8 hours, 2 jobs: %s\n", expected,
              run.ok ? "written" : "FAILED");
  std::printf("  wall %.2f s, cpu %.2f s, peak memory %.1f MiB\n", run.wallSeconds,
              run.userSeconds + run.systemSeconds, run.peakMiB);
  return run.ok;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("nivarel-bench-" + std::to_string(::getpid()));
  const fs::path nights = folder / "nights";
  fs::create_directories(nights / "0");
  for (int n = 0; n < kNights; ++n) {
    const auto samples = nivarel::MakeDemoRecording(1 + n % 127, kEightHours,
                                                    {2020, 1 + n % 12, 1 + n % 28, 22, 0, 0},
                                                    static_cast<std::uint32_t>(n + 1));
    const fs::path file = nights / "0" / ("night" + std::to_string(n) + ".dat");
    if (!nivarel::WriteFileReplacing(file, nivarel::EncodeDatFile(1, samples, "Night"))) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  bool ok = TimeSummary(nights, folder / "nights.csv", kNights);
  for (int copy = 1; copy < kLinkedCopies; ++copy) {
    fs::create_directories(nights / std::to_string(copy));
    for (int n = 0; n < kNights; ++n) {
      const std::string name = "night" + std::to_string(n) + ".dat";
      fs::create_hard_link(nights / "0" / name, nights / std::to_string(copy) / name);
    }
  }
  ok = TimeSummary(nights, folder / "nights.csv", kNights * kLinkedCopies) && ok;
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
