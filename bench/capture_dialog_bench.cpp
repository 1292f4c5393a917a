// Timed command: the viewer's capture dialog downloading from nivarel-sim at 115 200 baud.
// Reports the time from start to the dialog painted, the longest stall of the user-interface
// thread during the download, and the peak memory after it.
//
//   bench_capture_dialog [SAMPLES_PER_ID] [IDS]     (default 259 200 samples, 2 IDs: ~6 minutes)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/capture_dialog.h"
#include "app/main_frame.h"
#include "app/user_messages.h"
#include "printed_messages.h"

namespace {

using namespace nivarel;

pid_t StartSimulator(const std::vector<std::string>& args, std::string& port) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') port += c;
  return pid;
}

class PaintWatch final : public QObject {
 public:
  qint64 paintedAt = -1;
  QElapsedTimer* clock = nullptr;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && paintedAt < 0) paintedAt = clock->elapsed();
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int samples = argc > 1 ? std::atoi(argv[1]) : 259200;
  const int ids = argc > 2 ? std::atoi(argv[2]) : 2;
  std::vector<std::string> simArgs{NIVAREL_SIM, "--type", "2", "--baud", "115200"};
  for (int id = 1; id <= ids; ++id) {
    simArgs.push_back("--record");
    simArgs.push_back(std::to_string(id) + ":" + std::to_string(samples));
  }
  std::string port;
  const pid_t sim = StartSimulator(simArgs, port);
  const auto folder =
      std::filesystem::temp_directory_path() / ("nivarel-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  bench::PrintedMessages messages;
  app::SetMessages(&messages);
  QElapsedTimer clock;
  clock.start();
  RecordingStore store;
  Settings settings(folder / "Nivarel.ini");
  settings.WriteString(kDefaultComKey, port);
  PatientFile patients(folder / "bldb" / "pationtrec.dat");
  app::CMainFrame frame(store, settings, patients);
  LinkChoice linkChoice;
  BluetoothLibrary bluetooth;
  SystemClock systemClock;
  app::CDlgChooseType dialog({linkChoice, bluetooth, systemClock, nullptr}, store, settings, frame);
  PaintWatch paint;
  paint.clock = &clock;
  dialog.installEventFilter(&paint);
  dialog.show();

  // A 1 ms timer on the user-interface thread: the longest gap between two of its calls is the
  // longest time the thread was kept from its events.
  qint64 last = -1;
  qint64 longestStall = 0;
  bool downloading = false;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (downloading && last >= 0) longestStall = std::max(longestStall, now - last);
    last = now;
  });
  tick.start();
  qint64 downloadStart = 0;
  QObject::connect(&dialog, &app::CDlgChooseType::operationFinished, [&](DeviceOperation done) {
    if (done == DeviceOperation::kCapture) {
      downloading = true;
      downloadStart = clock.elapsed();
    }
    if (done == DeviceOperation::kCaptureDone || done == DeviceOperation::kStop) {
      downloading = false;
      application.quit();
    }
    if (done == DeviceOperation::kCapture && !dialog.button(1005)->isEnabled()) application.quit();
  });
  application.exec();
  const qint64 downloadMs = clock.elapsed() - downloadStart;

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("download of %d IDs x %d samples at 115200 baud: %.1f s, %d list lines\n", ids,
              samples, downloadMs / 1000.0, dialog.listData()->count());
  std::printf("start to capture dialog painted: %lld ms\n", paint.paintedAt);
  std::printf("longest user-interface stall during the download: %lld ms (target: 50 ms)\n",
              longestStall);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  app::SetMessages(nullptr);
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  std::filesystem::remove_all(folder);
  return 0;
}
