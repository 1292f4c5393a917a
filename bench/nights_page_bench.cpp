// The Nights page of a patient with 1 000 nights: "Nights" to the painted page (the library read,
// each night's file looked at, the table and the chart laid out and painted), in a 1920 x 1080
// main window, on a generated library of 1 000 rows whose files exist.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/main_frame.h"
#include "app/nights_view.h"
#include "library/night_library.h"
#include "store/file_io.h"

namespace nivarel {
namespace {

constexpr int kNights = 1000;

std::filesystem::path NightsBenchFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("nivarel-nights-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path / "nights");
    ::setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
    std::string error;
    auto library = NightLibrary::Open(DefaultLibraryPath(), error);
    if (!library) std::abort();
    const auto patient = library->AddPatient({0, "Ann Example", "1951-05-02", "R-17", ""});
    for (int i = 0; i < kNights; ++i) {
      const auto file = path / "nights" / ("night" + std::to_string(i) + ".dat");
      const std::string text = "night " + std::to_string(i);
      WriteFileReplacing(file, std::vector<std::uint8_t>(text.begin(), text.end()));
      NightSummary night;
      night.contentHash = "hash" + std::to_string(i);
      night.fileBytes = text.size();
      night.editsHash = "none";
      night.format = "Data file";
      // A night most days, a gap now and then.
      const int day = i + i / 7;
      char start[32];
      std::snprintf(start, sizeof start, "%04d-%02d-%02d 22:%02d:00", 2020 + day / 336,
                    1 + day / 28 % 12, 1 + day % 28, i % 60);
      night.start = start;
      night.end = start;
      night.samples = 8 * 3600;
      night.clinical.validSeconds = 7 * 3600 + i % 3000;
      night.clinical.odi3 = (i * 37 % 400) / 10.0;
      night.clinical.odi4 = (i * 29 % 350) / 10.0;
      night.clinical.spo2Nadir = 70 + i % 25;
      night.clinical.spo2Mean = 90 + (i % 80) / 10.0;
      night.clinical.below90Seconds = i % 1800;
      library->AddNight([&](std::string&) { return patient; }, file, night);
    }
    return path;
  }();
  return folder;
}

void BM_NightsPageOpenAndPaint(benchmark::State& state) {
  const auto folder = NightsBenchFolder();
  auto store = std::make_unique<RecordingStore>();
  const Settings settings(folder / "Nivarel.ini");
  const PatientFile patients(folder / "bldb" / "pationtrec.dat");
  app::CMainFrame frame(*store, settings, patients);
  frame.setGeometry(0, 0, 1920, 1080);
  frame.show();
  for (auto _ : state) {
    frame.ShowNights();  // each round builds the page anew
    benchmark::DoNotOptimize(frame.activeView()->grab());
  }
  const auto* page = qobject_cast<app::CNightsView*>(frame.activeView());
  state.counters["nights"] = page ? page->model()->rowCount() : 0;
}
BENCHMARK(BM_NightsPageOpenAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivarel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(nivarel::NightsBenchFolder());
  return 0;
}
