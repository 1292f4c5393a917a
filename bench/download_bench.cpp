// Timed command: a download of 259 200 samples of one ID from nivarel-sim at 115 200 baud.
// Reports the wire time (bytes / 11 520 a second) over the measured time, and the CPU time of
// nivarel-cli against its wall time.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 259200;
constexpr int kBaud = 115200;
constexpr int kGroupsPerFrame = 512;

pid_t Start(std::vector<std::string> args, int* outFd) {
  int out[2];
  if (outFd && ::pipe(out) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (outFd) ::dup2(out[1], 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (outFd) {
    ::close(out[1]);
    *outFd = out[0];
  }
  return pid;
}

std::string FirstLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("nivarel-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  int simOut = -1;
  const pid_t sim = Start({NIVAREL_SIM, "--type", "2", "--baud", std::to_string(kBaud), "--record",
                           "1:" + std::to_string(kSamples)},
                          &simOut);
  const std::string port = FirstLine(simOut);

  const auto start = std::chrono::steady_clock::now();
  const pid_t cli =
      Start({NIVAREL_CLI, "download", "--port", port, "--out", folder.string()}, nullptr);
  int status = 0;
  rusage usage{};
  ::wait4(cli, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  fs::remove_all(folder);

  const int frames = (kSamples + kGroupsPerFrame - 1) / kGroupsPerFrame;
  const double bytes = kSamples * 8.0 + frames * 8.0;
  const double wire = bytes / (kBaud / 10.0);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  std::printf("download of %d samples, 1 ID, %d frames, %d baud: exit status %d\n", kSamples,
              frames, kBaud, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("bytes on the wire %.0f, wire time %.1f s, measured %.1f s\n", bytes, wire, wall);
  std::printf("wire time / measured time: %.3f (target at least 0.95)\n", wire / wall);
  std::printf("CPU time of nivarel-cli: %.2f s = %.2f %% of the wall time (target under 10 %%)\n",
              cpu, 100.0 * cpu / wall);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
