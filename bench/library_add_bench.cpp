// Timed command: "Add Folder to Library" of 1 000 eight-hour .dat nights in the viewer (main
// window and the folder's window shown, offscreen), on a library in a fresh data folder. Reports
// the time to the last night added and the longest stall of the user-interface thread meanwhile
// (target: 50 ms), and for comparison the longest stall of the idle window for 5 s before.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/library_actions.h"
#include "app/main_frame.h"
#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"

namespace {

constexpr int kNights = 1000;
constexpr int kEightHours = 8 * 3600;

bool WriteNights(const std::filesystem::path& folder) {
  for (int n = 0; n < kNights; ++n) {
    const auto samples = nivarel::MakeDemoRecording(1 + n % 127, kEightHours,
                                                    {2020, 1 + n % 12, 1 + n % 28, 22, 0, 0},
                                                    static_cast<std::uint32_t>(n + 1));
    const auto file = folder / ("night" + std::to_string(n) + ".dat");
    if (!nivarel::WriteFileReplacing(file, nivarel::EncodeDatFile(1, samples, "Night"))) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace nivarel;
  const fs::path folder =
      fs::temp_directory_path() / ("nivarel-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "nights");
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!WriteNights(folder / "nights")) return 1;

  QApplication application(argc, argv);
  RecordingStore store;
  Settings settings(folder / "Nivarel.ini");
  PatientFile patients(folder / "bldb" / "pationtrec.dat");
  app::CMainFrame frame(store, settings, patients);
  frame.resize(1280, 800);
  frame.show();

  // A 1 ms timer on the user-interface thread: the longest gap between two of its calls is the
  // longest time the thread was kept from its events.
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1;
  qint64 longestStall = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (last >= 0) longestStall = std::max(longestStall, now - last);
    last = now;
  });
  PatientChoice choice;
  choice.newName = "Bench";
  qint64 addStart = 0;
  qint64 wallMs = 0;
  std::size_t added = 0;
  QString outcome;
  // First the same watch over a window with nothing to do: what the machine itself costs.
  qint64 idleStall = 0;
  tick.start();
  QTimer::singleShot(5000, [&] {
    idleStall = longestStall;
    addStart = clock.elapsed();
    longestStall = 0;
    last = -1;
    frame.StartAddingFolders("Add Folder to Library", {folder / "nights"}, choice);
    app::CAddFolderWindow* window = frame.addFolderWindow();
    QObject::connect(window, &app::CAddFolderWindow::done, [&, window] {
      wallMs = clock.elapsed() - addStart;
      added = window->tally().added;
      outcome = window->statusLabel()->text();
      application.quit();
    });
  });
  application.exec();
  const bool ok = added == static_cast<std::size_t>(kNights);
  std::printf("add folder of %d eight-hour nights in the viewer: %.2f s, %s\n", kNights,
              wallMs / 1000.0, ok ? "all added" : "NOT all added");
  std::printf("  %s\n", outcome.toUtf8().constData());
  std::printf("longest user-interface stall while adding: %lld ms (target: 50 ms)\n", longestStall);
  std::printf("longest stall of the same window idle for 5 s before: %lld ms\n", idleStall);
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
