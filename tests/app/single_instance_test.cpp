#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace nivarel::app {
namespace {

constexpr int kMostWaitMs = 60000;

// Processes events until `done` holds or `withinMs` passed.
bool ServeUntil(const std::function<bool()>& done, int withinMs = kMostWaitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > withinMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // A full backlog answers EAGAIN until the server takes connections from it.
  while (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EAGAIN || std::chrono::steady_clock::now() > giveUp) {
      ::close(fd);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return fd;
}

// Connections that send nothing, opened by a child process and held until this object goes.
class IdleConnections {
 public:
  IdleConnections(const std::string& socketPath, int count) {
    if (::pipe(opened_) != 0 || ::pipe(finish_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(opened_[0]);
      ::close(finish_[1]);
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
      for (int i = 0; i < count; ++i) {
        if (ConnectTo(socketPath) < 0) ::_exit(1);
      }
      if (::write(opened_[1], "o", 1) != 1) ::_exit(1);
      char ignored;
      (void)!::read(finish_[0], &ignored, 1);
      ::_exit(0);
    }
    ::close(opened_[1]);
    ::close(finish_[0]);
  }
  ~IdleConnections() {
    ::close(finish_[1]);
    ::close(opened_[0]);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  IdleConnections(const IdleConnections&) = delete;
  IdleConnections& operator=(const IdleConnections&) = delete;

  // True once every connection is open; false while some are still being opened or after the
  // child gave up.
  bool AllOpen() {
    pollfd ready{opened_[0], POLLIN, 0};
    if (opened_all_ || ::poll(&ready, 1, 0) != 1) return opened_all_;
    char answer = 0;
    opened_all_ = ::read(opened_[0], &answer, 1) == 1;
    failed_ = !opened_all_;
    return opened_all_;
  }
  bool Failed() const { return failed_; }

 private:
  pid_t pid_ = -1;
  int opened_[2] = {-1, -1};
  int finish_[2] = {-1, -1};
  bool opened_all_ = false;
  bool failed_ = false;
};

// Holds the process's limit of open files at `most` for the scope's life.
class FileLimit {
 public:
  explicit FileLimit(rlim_t most) {
    ::getrlimit(RLIMIT_NOFILE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = std::min(most, before_.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
  FileLimit(const FileLimit&) = delete;
  FileLimit& operator=(const FileLimit&) = delete;

 private:
  rlimit before_{};
};

int OpenFiles() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
}

class HandOverSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(viewer.Acquire());
    QObject::connect(&viewer, &SingleInstance::fileHanded,
                     [this](const std::filesystem::path& path) { handed.push_back(path); });
  }

  // A second start hands over a file; the running viewer receives it.
  bool HandOverWorks(const std::string& name) {
    if (!SingleInstance(folder()).HandOver(dir / name)) return false;
    return ServeUntil([&] { return !handed.empty() && handed.back() == dir / name; }, 10000);
  }

  std::string socketPath() const { return (dir / "PreventSecondInstance.socket").string(); }
  QString folder() const { return QString::fromStdString(dir.path().string()); }

  testing::TempDir dir;
  SingleInstance viewer{folder()};
  std::vector<std::filesystem::path> handed;
};

// 20 000 connections that send nothing, from other processes, while the viewer may hold only
// 1 024 files: it keeps few of them, so it neither runs out of descriptors nor stops listening.
TEST_F(HandOverSocket, WorksAfterTwentyThousandIdleConnections) {
  constexpr int kIdle = 20000;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const int each = static_cast<int>(std::min<rlim_t>(5000, limit.rlim_max - 64));
  const FileLimit viewerLimit(1024);
  std::vector<std::unique_ptr<IdleConnections>> idle;
  for (int opened = 0; opened < kIdle; opened += each) {
    idle.push_back(std::make_unique<IdleConnections>(socketPath(), std::min(each, kIdle - opened)));
  }
  const auto allOpen = [&] {
    return std::all_of(idle.begin(), idle.end(), [](auto& c) { return c->AllOpen(); });
  };
  const auto anyFailed = [&] {
    return std::any_of(idle.begin(), idle.end(), [](auto& c) { return c->Failed(); });
  };
  ASSERT_TRUE(ServeUntil([&] { return allOpen() || anyFailed(); }));
  ASSERT_FALSE(anyFailed()) << "the viewer stopped taking connections";
  EXPECT_TRUE(HandOverWorks("after-idle.dat"));
  EXPECT_LT(OpenFiles(), 200);
}

// A connection has two seconds to send its file; then the viewer closes it.
TEST_F(HandOverSocket, AConnectionThatSendsNothingIsClosed) {
  const int fd = ConnectTo(socketPath());
  ASSERT_GE(fd, 0);
  QElapsedTimer clock;
  clock.start();
  const auto closed = [fd] {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
  };
  EXPECT_TRUE(ServeUntil(closed, 10000));
  EXPECT_GE(clock.elapsed(), 1500);
  ::close(fd);
  EXPECT_TRUE(HandOverWorks("after-silence.dat"));
}

// Out of descriptors, Qt stops the server for good; the viewer listens again once it can.
TEST_F(HandOverSocket, TheServerListensAgainAfterItFailed) {
  {
    IdleConnections idle(socketPath(), 16);
    const FileLimit exhausted(OpenFiles());
    ServeUntil([] { return false; }, 1500);
  }
  EXPECT_TRUE(ServeUntil([&] { return QFile::exists(QString::fromStdString(socketPath())); }));
  EXPECT_TRUE(HandOverWorks("after-failure.dat"));
}

}  // namespace
}  // namespace nivarel::app
