#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_recording.h"
#include "store/dat_file.h"

extern char** environ;

namespace nivarel {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Strings Lines(const std::string& text) {
  Strings lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Starts a program with its standard output (and optionally error) on pipes, in `folder`, with
// extra environment entries.
pid_t Spawn(const Strings& args, const fs::path& folder, const Strings& extraEnv, int& outFd,
            int* errFd) {
  int out[2], err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (errFd) posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp(extraEnv.size());
  std::transform(extraEnv.begin(), extraEnv.end(), envp.begin(),
                 [](const std::string& e) { return const_cast<char*>(e.c_str()); });
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  outFd = out[0];
  if (errFd) {
    *errFd = err[0];
  } else {
    ::close(err[0]);
  }
  return pid;
}

// A simulated oximeter for one test: its short port name, its command log, and a folder.
class Simulator {
 public:
  explicit Simulator(const Strings& options) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() /
              ("nivarel-e2e-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Strings args{NIVAREL_SIM, "--log", (folder_ / "commands.log").string()};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = Spawn(args, folder_, {}, outFd_, nullptr);
    std::string name;
    char c;
    while (::read(outFd_, &c, 1) == 1 && c != '\n') name += c;
    portName_ = name;
  }
  ~Simulator() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::close(outFd_);
    fs::remove_all(folder_);
  }

  const std::string& port() const { return portName_; }
  const fs::path& folder() const { return folder_; }
  Strings Commands() const { return Lines(FileText(folder_ / "commands.log")); }
  int CountCommand(const std::string& hex) const {
    const Strings all = Commands();
    return static_cast<int>(std::count(all.begin(), all.end(), hex));
  }

  Finished Cli(const Strings& args, const Strings& env = {},
               const fs::path& program = NIVAREL_CLI) const {
    Strings full{program.string()};
    full.insert(full.end(), args.begin(), args.end());
    int outFd = -1, errFd = -1;
    const pid_t pid = Spawn(full, folder_, env, outFd, &errFd);
    Finished result;
    result.err = ReadAll(errFd);
    result.out = ReadAll(outFd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::close(outFd);
    ::close(errFd);
    return result;
  }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  int outFd_ = -1;
  std::string portName_;
};

const Strings kTwoIds{"--record", "2:300", "--record", "5:200", "--frame-groups", "64"};

Strings SimOptions(int type, Strings extra = {}) {
  Strings options{"--type", std::to_string(type), "--baud", "115200"};
  options.insert(options.end(), kTwoIds.begin(), kTwoIds.end());
  options.insert(options.end(), extra.begin(), extra.end());
  return options;
}

const Strings kFullList{"ID   2     total        300 Groups", "ID   5     total        200 Groups"};

void ExpectDownloadedFiles(const fs::path& folder, int count2, int count5) {
  const auto id2 = ReadDatFile(folder / "ID2.dat");
  const auto id5 = ReadDatFile(folder / "ID5.dat");
  ASSERT_TRUE(id2 && id5);
  EXPECT_EQ(id2->title, "ReportTitle");
  const auto expected2 = MakeDemoRecording(2, 300, {2010, 5, 28, 22}, 2);
  const auto expected5 = MakeDemoRecording(5, 200, {2010, 5, 28, 21}, 5);
  ASSERT_EQ(id2->samples.size(), static_cast<std::size_t>(count2));
  ASSERT_EQ(id5->samples.size(), static_cast<std::size_t>(count5));
  // Display order is oldest first: a full download gives the recording back as it was made.
  if (count2 == 300) {
    EXPECT_EQ(id2->samples, expected2);
  }
  if (count5 == 200) {
    EXPECT_EQ(id5->samples, expected5);
  }
}

TEST(DeviceEndToEnd, DownloadsMixedIdsThroughAnExplicitPortAndThroughDefaultCom) {
  Simulator type2(SimOptions(2));
  const Finished viaPort = type2.Cli({"download", "--port", type2.port(), "--out", "out"});
  EXPECT_EQ(viaPort.status, 0) << viaPort.err;
  EXPECT_EQ(Lines(viaPort.out), kFullList);
  EXPECT_EQ(Lines(viaPort.err), Strings{"Connect succeed! Total 8 Frames!"});
  ExpectDownloadedFiles(type2.folder() / "out", 300, 200);
  EXPECT_EQ(type2.Commands().front(), "55 AA FD 00 00 FD");
  EXPECT_EQ(type2.CountCommand("55 AA FA 00 07 01"), 1);

  Simulator type3(SimOptions(3));
  std::ofstream(type3.folder() / "Nivarel.ini")
      << "[setup]\r\nDefaultCOM=" << type3.port() << "\r\n";
  const Finished viaDefault = type3.Cli({"download", "--out", "out"});
  EXPECT_EQ(viaDefault.status, 0) << viaDefault.err;
  EXPECT_EQ(Lines(viaDefault.out), kFullList);
  ExpectDownloadedFiles(type3.folder() / "out", 300, 200);
  EXPECT_EQ(type3.CountCommand("55 AA FA 07 00 01"), 1);  // device type 3: low byte first
}

TEST(DeviceEndToEnd, EndStatusEndsTheDownloadWithWhatArrived) {
  Simulator sim(SimOptions(2, {"--end-status", "1:FFFE"}));
  const Finished run = sim.Cli({"download", "--port", sim.port(), "--out", "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            (Strings{"ID   2     total         64 Groups", "ID   5     total         64 Groups"}));
  ExpectDownloadedFiles(sim.folder() / "out", 64, 64);
}

TEST(DeviceEndToEnd, SilentDeviceIsAskedFiveTimesThenTheTransferTimesOut) {
  Simulator sim(SimOptions(3, {"--silent-from", "2"}));
  const Finished run = sim.Cli({"download", "--port", sim.port(), "--out", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err),
            (Strings{"Connect succeed! Total 8 Frames!", "Read data timeout,please retry"}));
  EXPECT_EQ(sim.CountCommand("55 AA FA 02 00 FC"), 5);
  EXPECT_EQ(Lines(run.out),
            (Strings{"ID   2     total         64 Groups", "ID   5     total         64 Groups"}));
  ExpectDownloadedFiles(sim.folder() / "out", 64, 64);
}

TEST(DeviceEndToEnd, HangUpInMidTransferIsAFailedReadKeepingWhatArrived) {
  Simulator sim(SimOptions(2, {"--hang-up", "2"}));
  const Finished run = sim.Cli({"download", "--port", sim.port(), "--out", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), (Strings{"Connect succeed! Total 8 Frames!", "read com failed!"}));
  ExpectDownloadedFiles(sim.folder() / "out", 64, 64);
}

TEST(DeviceEndToEnd, SetClockReachesTheDevice) {
  Simulator sim(SimOptions(2));
  const Finished run = sim.Cli({"set-clock", "--port", sim.port(), "2010-05-28 14:30:45"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.err), Strings{"Set Date and Time Succeed !"});
  const Strings commands = sim.Commands();
  const auto low = std::find(commands.begin(), commands.end(), "55 AA F7 4A 71 B2");
  ASSERT_NE(low, commands.end());
  ASSERT_NE(low + 1, commands.end());
  EXPECT_EQ(*(low + 1), "55 AA F8 E7 B5 94");
  EXPECT_EQ(commands.back(), "55 AA F3 00 00 F3");
}

TEST(DeviceEndToEnd, DeleteOfOneIdIsSentAndTheDeviceForgetsIt) {
  // ID 4 comes from a saved file, ID 3 is generated.
  const fs::path dat =
      fs::temp_directory_path() / ("nivarel-e2e-ID4-" + std::to_string(::getpid()) + ".dat");
  const auto recording4 = MakeDemoRecording(4, 20, {2011, 1, 2, 3}, 44);
  {
    const auto bytes = EncodeDatFile(4, recording4, "Saved");
    std::ofstream(dat, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  Simulator sim({"--type", "2", "--baud", "115200", "--record", "3:50", "--dat", dat.string()});
  fs::remove(dat);
  const Finished run = sim.Cli({"delete", "--port", sim.port(), "--id", "3", "--type", "spo2pr"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.err), Strings{"Device data cleared !"});
  EXPECT_EQ(sim.CountCommand("55 AA F4 10 03 07"), 1);
  const Finished after = sim.Cli({"download", "--port", sim.port(), "--out", "out"});
  EXPECT_EQ(Lines(after.out), Strings{"ID   4     total         20 Groups"});
  const auto downloaded = ReadDatFile(sim.folder() / "out" / "ID4.dat");
  ASSERT_TRUE(downloaded);
  EXPECT_EQ(downloaded->samples, recording4);
}

// USB-serial bridges offer rates without a speed code of their own; the line is set to them.
TEST(DeviceEndToEnd, DownloadsAndSetsTheClockAtARateWithoutASpeedCode) {
  Simulator sim({"--type", "2", "--baud", "14400", "--record", "3:40"});
  const Finished run = sim.Cli({"download", "--port", sim.port(), "--out", "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), Strings{"ID   3     total         40 Groups"});
  const auto downloaded = ReadDatFile(sim.folder() / "out" / "ID3.dat");
  ASSERT_TRUE(downloaded);
  EXPECT_EQ(downloaded->samples.size(), 40u);
  const Finished clock = sim.Cli({"set-clock", "--port", sim.port(), "2010-05-28 14:30:45"});
  EXPECT_EQ(clock.status, 0) << clock.err;
  EXPECT_EQ(Lines(clock.err), Strings{"Set Date and Time Succeed !"});
}

TEST(DeviceEndToEnd, NoDeviceIsReportedWithoutWaiting) {
  Simulator sim(SimOptions(2));
  const Finished run = sim.Cli({"download", "--port", "nivarel-no-such-port", "--out", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.err), Strings{"Can't find right COM or the device is power off !"});
}

// A copy of nivarel-cli with the Bluetooth library double beside it, where the program looks for
// the library first.
fs::path ProgramBesideTheDouble(const fs::path& folder) {
  const fs::path programFolder = folder / "with-double";
  fs::create_directories(programFolder);
  fs::copy_file(NIVAREL_CLI, programFolder / "nivarel-cli");
  fs::copy_file(fs::path(BLUETOOTH_DOUBLE_DIR) / "libBlueToothIO.so",
                programFolder / "libBlueToothIO.so");
  return programFolder / "nivarel-cli";
}

TEST(DeviceEndToEnd, DownloadsThroughTheBluetoothLibrary) {
  Simulator sim(SimOptions(2));
  const Finished run =
      sim.Cli({"download", "--bluetooth", "--out", "out"}, {"NIVAREL_BT_DEVICE=/dev/" + sim.port()},
              ProgramBesideTheDouble(sim.folder()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.err), (Strings{"CONNECT SUCCEED", "Connect succeed! Total 8 Frames!"}));
  EXPECT_EQ(Lines(run.out), kFullList);
  ExpectDownloadedFiles(sim.folder() / "out", 300, 200);
  EXPECT_EQ(sim.CountCommand("55 AA F3 00 00 F3"), 1);  // the library link stops once
}

}  // namespace
}  // namespace nivarel
