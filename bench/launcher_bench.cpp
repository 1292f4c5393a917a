// Reading a huge autorun.inf: the launcher keeps the file whole, so its memory should stay near
// the file's size however many lines it has.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "launcher_setup.h"

namespace {

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_WindowSetupFromBlankLines(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)) << 20, '\n');
  for (auto _ : state) {
    launcher::LauncherConfig config = launcher::LauncherConfig::fromText(text);
    benchmark::DoNotOptimize(launcher::windowSetup(config, "/media/cdrom"));
  }
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_WindowSetupFromBlankLines)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
