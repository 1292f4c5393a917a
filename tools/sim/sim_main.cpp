// nivarel-sim: a simulated oximeter on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "demo_recording.h"
#include "device/serial_line.h"
#include "sim_device.h"
#include "store/dat_file.h"

namespace nivarel::sim {
namespace {

constexpr const char* kUsage =
    "usage: nivarel-sim [--link PATH] [--log FILE] [--type N] [--baud N] [--frame-groups N]\n"
    "                   [--record ID:SAMPLES]... [--dat FILE.dat]...\n"
    "                   [--silent-from K] [--stray-byte K] [--end-status K:FFFE|FFFC]\n"
    "                   [--garbage N] [--hang-up K]\n";

// Set by the signal handler and polled by Run and PacedWrite, so SIGINT or SIGTERM ends the loop
// and removes the link path.
std::atomic<bool> g_bQuit{false};

struct Config {
  DeviceOptions device;
  std::map<int, std::vector<SampleRecord>> recordings;
  std::string linkPath;
  std::string logPath;
};

// Accepts only text that parses completely in the given base; an empty string or trailing
// characters such as "12x" fail.
bool ParseInt(const std::string& text, int& value, int base = 10) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, base);
  if (text.empty() || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

// Parses ID:SAMPLES into a generated recording; the start hour is 20 plus the ID mod 4, so ID 6
// starts at hour 22. A repeated ID replaces the earlier recording.
bool AddRecord(Config& config, const std::string& spec) {
  const auto colon = spec.find(':');
  int id = 0, count = 0;
  if (colon == std::string::npos || !ParseInt(spec.substr(0, colon), id) ||
      !ParseInt(spec.substr(colon + 1), count) || id < 1 || id > 127 || count < 0) {
    return false;
  }
  DemoTime start;
  start.hour = 20 + id % 4;
  config.recordings[id] = MakeDemoRecording(id, count, start, static_cast<std::uint32_t>(id));
  return true;
}

// The recording goes under the ID stored in the file, replacing any earlier --record or --dat for
// that ID.
bool AddDatFile(Config& config, const std::string& path) {
  const auto recording = ReadDatFile(path);
  if (!recording || recording->id < 1 || recording->id > 127) return false;
  config.recordings[recording->id] = recording->samples;
  return true;
}

// The status after the colon is read as hex, so 3:FFFC gives frame 3 the status 0xFFFC.
bool AddEndStatus(Config& config, const std::string& spec) {
  const auto colon = spec.find(':');
  int frame = 0, status = 0;
  if (colon == std::string::npos || !ParseInt(spec.substr(0, colon), frame) ||
      !ParseInt(spec.substr(colon + 1), status, 16)) {
    return false;
  }
  config.device.faults.endStatusFrame = frame;
  config.device.faults.endStatus = static_cast<std::uint16_t>(status);
  return true;
}

bool ParseArguments(int argc, char** argv, Config& config) {
  Faults& faults = config.device.faults;
  // Every option takes exactly one value, so an option in last place fails the whole parse.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    int number = 0;
    // Parsed up front for the numeric options; the string options are matched first, so their
    // values need not be numbers.
    const bool isNumber = ParseInt(value, number);
    bool ok = true;
    if (option == "--link")
      config.linkPath = value;
    else if (option == "--log")
      config.logPath = value;
    else if (option == "--record")
      ok = AddRecord(config, value);
    else if (option == "--dat")
      ok = AddDatFile(config, value);
    else if (option == "--end-status")
      ok = AddEndStatus(config, value);
    else if (!isNumber)
      ok = false;
    else if (option == "--type")
      config.device.deviceType = number;
    else if (option == "--baud")
      config.device.dataBaudRate = static_cast<std::uint32_t>(number);
    else if (option == "--frame-groups")
      config.device.groupsPerFrame = number;
    else if (option == "--silent-from")
      faults.silentFromFrame = number;
    else if (option == "--stray-byte")
      faults.strayByteBeforeFrame = number;
    else if (option == "--garbage")
      faults.garbageBeforeFirstReply = number;
    else if (option == "--hang-up")
      faults.hangUpAtFrame = number;
    else
      ok = false;
    if (!ok) {
      std::cerr << "nivarel-sim: bad option " << option << ' ' << value << '\n';
      return false;
    }
  }
  // With no recording given, one demo recording of 3600 samples under ID 1 is added.
  if (config.recordings.empty()) AddRecord(config, "1:3600");
  return true;
}

// Sends at the wire speed of the line: baud / 10 bytes a second.
bool PacedWrite(int fd, const std::vector<std::uint8_t>& bytes, std::uint32_t baud) {
  using namespace std::chrono;
  // At 115200 baud that is 11520 bytes a second, written in chunks of 23 bytes about 2 ms apart;
  // sleeping until the start time plus the time owed for the bytes sent keeps the rate from
  // drifting.
  const double bytesPerSecond = std::max(1.0, baud / 10.0);
  const std::size_t chunk =
      std::max<std::size_t>(1, static_cast<std::size_t>(bytesPerSecond / 500));
  const auto start = steady_clock::now();
  std::size_t sent = 0;
  while (sent < bytes.size() && !g_bQuit) {
    const std::size_t size = std::min(chunk, bytes.size() - sent);
    const ssize_t n = ::write(fd, bytes.data() + sent, size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    sent += static_cast<std::size_t>(n);
    std::this_thread::sleep_until(start + duration<double>(sent / bytesPerSecond));
  }
  return true;
}

// Formats a command frame as upper-case hex bytes separated by spaces, one log line per command.
std::string Hex(const CommandFrame& frame) {
  std::string text;
  char byte[4];
  for (std::size_t i = 0; i < frame.size(); ++i) {
    std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", frame[i]);
    text += byte;
  }
  return text;
}

int OpenPseudoTerminal(int& slave, std::string& slavePath) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  slavePath = ::ptsname(master);
  // Holding the other end open keeps the line alive between the host's openings.
  slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  termios tio{};
  if (slave < 0 || ::tcgetattr(slave, &tio) != 0) return -1;
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B4800);
  ::cfsetospeed(&tio, B4800);
  ::tcsetattr(slave, TCSANOW, &tio);
  return master;
}

int Run(const Config& config) {
  int slave = -1;
  std::string slavePath;
  const int master = OpenPseudoTerminal(slave, slavePath);
  if (master < 0) {
    std::perror("nivarel-sim: pseudo-terminal");
    return 1;
  }
  if (!config.linkPath.empty()) {
    std::error_code ignored;
    std::filesystem::remove(config.linkPath, ignored);
    std::filesystem::create_symlink(slavePath, config.linkPath, ignored);
  }
  std::ofstream log;
  if (!config.logPath.empty()) log.open(config.logPath, std::ios::app);
  // Prints the slave path without its first five characters, so /dev/pts/3 is printed as pts/3.
  std::cout << slavePath.substr(5) << std::endl;

  SimDevice device(config.device, config.recordings);
  std::size_t logged = 0;
  std::vector<std::uint8_t> buffer(512);
  // The 100 ms poll timeout lets a quit request or hang-up be noticed even when no input arrives.
  while (!g_bQuit && !device.HungUp()) {
    pollfd pfd{master, POLLIN, 0};
    if (::poll(&pfd, 1, 100) <= 0 || !(pfd.revents & POLLIN)) continue;
    const ssize_t n = ::read(master, buffer.data(), buffer.size());
    if (n <= 0) continue;
    const auto answer =
        device.Receive({buffer.data(), static_cast<std::size_t>(n)}, LineRate(master));
    // Writes only the commands logged since the last pass; with no log file open, the writes go
    // nowhere.
    for (; logged < device.CommandLog().size(); ++logged) {
      log << Hex(device.CommandLog()[logged]) << std::endl;
    }
    // The answer is paced at the line's rate as read again now.
    if (!answer.empty()) PacedWrite(master, answer, LineRate(master));
  }
  // Removes the link on exit, so no symlink is left pointing at a closed terminal.
  if (!config.linkPath.empty()) ::unlink(config.linkPath.c_str());
  ::close(master);  // the host sees the line hang up
  ::close(slave);
  return 0;
}

void OnSignal(int) {
  g_bQuit = true;
}

}  // namespace
}  // namespace nivarel::sim

int main(int argc, char** argv) {
  using namespace nivarel::sim;
  Config config;
  if (!ParseArguments(argc, argv, config)) {
    std::cerr << kUsage;
    return 2;
  }
  // The handlers only set the flag; Run then leaves its loop and cleans up.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  return Run(config);
}
