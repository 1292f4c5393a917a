// Timed command: opening a large night in the viewer. Writes a CSV night of a header, MEGABYTES
// of empty lines and two readings, then reads it as the viewer read it before on the
// user-interface thread, and as Open Saved Data reads it now; for each, the time it took and the
// longest gap between two calls of a 1 ms timer on the user-interface thread.
//
//   QT_QPA_PLATFORM=offscreen bench_open_night [MEGABYTES]     (default 256)
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "app/user_messages.h"
#include "formats/recording_files.h"
#include "printed_messages.h"
#include "store/night_edit_session.h"

namespace {

using namespace nivarel;

struct Timing {
  qint64 total = 0;
  qint64 longestGap = 0;
};

// Runs `open` from the event loop while a 1 ms timer ticks.
Timing WhileTicking(const std::function<void()>& open) {
  QElapsedTimer clock;
  qint64 last = -1;
  Timing timing;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (last >= 0) timing.longestGap = std::max(timing.longestGap, now - last);
    last = now;
  });
  QTimer::singleShot(20, [&] {
    const qint64 start = clock.elapsed();
    open();
    timing.total = clock.elapsed() - start;
    const qint64 now = clock.elapsed();
    timing.longestGap = std::max(timing.longestGap, now - last);
    QCoreApplication::quit();
  });
  clock.start();
  tick.start();
  QCoreApplication::exec();
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 256;
  const auto folder =
      std::filesystem::temp_directory_path() / ("nivarel-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto night = folder / "blank-lines.csv";
  {
    std::ofstream out(night, std::ios::binary);
    out << "Time,SpO2,Pulse\n";
    const std::string blankLines(std::size_t{1} << 20, '\n');
    for (int i = 0; i < megabytes; ++i) out << blankLines;
    out << "2026-01-01 22:00:00,95,60\n2026-01-01 22:00:01,94,61\n";
  }
  bench::PrintedMessages messages;
  app::SetMessages(&messages);
  RecordingStore store;
  Settings settings(folder / "Nivarel.ini");
  PatientFile patients(folder / "bldb" / "pationtrec.dat");
  app::CMainFrame frame(store, settings, patients);
  frame.show();

  const Timing before = WhileTicking([&] {
    if (OpenRecording(store, night, patients)) std::printf("before: not opened\n");
    static_cast<void>(NightEditSession::Open(night, folder));
  });
  const Timing after = WhileTicking([&] {
    if (!frame.OpenSavedFile(night)) std::printf("after: not opened\n");
  });
  std::printf("%d MB of empty lines: on the user-interface thread %lld ms, longest gap %lld ms\n",
              megabytes, static_cast<long long>(before.total),
              static_cast<long long>(before.longestGap));
  std::printf("%d MB of empty lines: Open Saved Data now     %lld ms, longest gap %lld ms\n",
              megabytes, static_cast<long long>(after.total),
              static_cast<long long>(after.longestGap));
  std::filesystem::remove_all(folder);
  return 0;
}
