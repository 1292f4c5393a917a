// Timed command: nivarel-cli night-report on a demo recording of 518 400 samples (144 hours, the
// longest recording the viewer holds).
// Reports the wall time, the CPU time and the peak memory of the command, and the size of the PDF.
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

constexpr int kSamples = 518400;

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("nivarel-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path dat = folder / "night.dat";
  const fs::path pdf = folder / "night.pdf";
  if (!nivarel::WriteFileReplacing(
          dat, nivarel::EncodeDatFile(3, nivarel::MakeDemoRecording(3, kSamples), "Night"))) {
    std::fprintf(stderr, "cannot write %s\n", dat.c_str());
    return 1;
  }

  const nivarel::TimedRun run =
      nivarel::RunTimed({NIVAREL_CLI, "night-report", dat.string(), pdf.string()});
  const bool ok = run.ok;
  std::printf("night report of %d samples: %s\n", kSamples, ok ? "written" : "FAILED");
  std::printf("wall %.2f s, cpu %.2f s (user %.2f, system %.2f)\n", run.wallSeconds,
              run.userSeconds + run.systemSeconds, run.userSeconds, run.systemSeconds);
  std::printf("peak memory %.1f MB\n", run.peakMiB);
  if (ok) std::printf("PDF %.1f MB\n", static_cast<double>(fs::file_size(pdf)) / 1e6);
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
