// Timed command: nivarel-cli night-report on a demo recording of 259 200 samples (72 hours).
// Reports the wall time, the CPU time and the peak memory of the command, and the size of the PDF.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"

namespace {

constexpr int kSamples = 259200;

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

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

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<std::string> args = {NIVAREL_CLI, "night-report", dat.string(), pdf.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("night report of %d samples: %s\n", kSamples, ok ? "written" : "FAILED");
  std::printf("wall %.2f s, cpu %.2f s (user %.2f, system %.2f)\n", wall,
              Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_utime),
              Seconds(usage.ru_stime));
  std::printf("peak memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  if (ok) std::printf("PDF %.1f MB\n", static_cast<double>(fs::file_size(pdf)) / 1e6);
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
