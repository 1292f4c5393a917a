/*
 * Runs a program in a forked child whose standard output and error go into two pipes. The parent
 * reads both pipes until the child closes them, then waits for its exit status. Drain must finish
 * before waitpid, because a child blocked on a full pipe would never exit.
 */
#include "support/run_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace nivarel::testing {
namespace {

// Reads both pipes until the child closes them, so neither can fill up and block it.
void Drain(int outFd, int errFd, ProcessResult& result) {
  std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    // A failed poll, such as one cut short by a signal, is simply tried again.
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
      // End of file (zero) and a read error both close that pipe; the fd is then set to -1, which
      // poll ignores.
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& command,
                         const std::filesystem::path& workingDir) {
  ProcessResult result;
  int outPipe[2], errPipe[2];
  if (command.empty() || ::pipe(outPipe) != 0) return result;
  if (::pipe(errPipe) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    // Exit codes 126 and 127 reach the parent as normal exits, so exitCode shows them and not -1.
    if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  Drain(outPipe[0], errPipe[0], result);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace nivarel::testing
