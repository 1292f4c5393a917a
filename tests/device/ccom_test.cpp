/*
 * Checks CCOM, the serial port class, against a real pseudo-terminal: the test holds the master
 * side in PseudoTerminal and CCOM opens the slave path, so every byte CCOM writes can be read back
 * and every byte sent appears on CCOM's side. The tests cover failed opens, reopening at new
 * rates, rates with no standard speed code, raw byte round trips, reads while data streams in and
 * a hung-up line. One test checks RateGranted's two-percent tolerance on its own.
 */
#include "device/ccom.h"

#include "device/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace nivarel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The far end of a pseudo-terminal: what a device would send and receive.
class PseudoTerminal {
 public:
  // The master must be granted and unlocked before the slave path from ptsname can be opened. A
  // failed posix_openpt is only an EXPECT, so later calls may run on -1.
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    path_ = ::ptsname(master_);
  }
  ~PseudoTerminal() { Hangup(); }
  const std::string& path() const { return path_; }
  void Send(const Bytes& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // A single read may return fewer bytes than asked for, so this loops. On end of file or an error
  // it stops and returns the shorter vector, so the caller's comparison fails.
  Bytes Receive(std::size_t count) {
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::read(master_, bytes.data() + got, count - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }
  // Qualified with nivarel:: because this member's own name hides the free function. It reads the
  // rate the line was set to through the master descriptor.
  std::uint32_t LineRate() const { return nivarel::LineRate(master_); }
  // Closing the master hangs up the slave that CCOM holds. Setting -1 lets the destructor call
  // this again after a test already has.
  void Hangup() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

TEST(CCOM, OpeningAMissingPortFailsAndLeavesItClosed) {
  CCOM com;
  EXPECT_FALSE(com.Open("/dev/nivarel-no-such-port", 4800));
  EXPECT_FALSE(com.IsOpen());
  // The open fails inside the system call, and CCOM keeps its errno.
  EXPECT_EQ(com.LastOpenError(), ENOENT);
  EXPECT_TRUE(com.Close());
}

TEST(CCOM, ReopeningChangesTheRateAndAFailedReopenLeavesNothingOpen) {
  PseudoTerminal pty;
  CCOM com;
  ASSERT_TRUE(com.Open(pty.path(), 4800));
  EXPECT_EQ(pty.LineRate(), 4800u);
  ASSERT_TRUE(com.Open(pty.path(), 115200));
  EXPECT_EQ(pty.LineRate(), 115200u);
  EXPECT_FALSE(com.Open(pty.path(), 0));  // no data rate: it would hang the line up
  EXPECT_FALSE(com.IsOpen());
  // Rate 0 is refused before the line is touched, and the earlier open at 115200 does not survive
  // the failed reopen.
  EXPECT_EQ(com.LastOpenError(), EINVAL);
}

// Rates without a speed code of their own, which USB-serial bridges offer.
TEST(CCOM, RunsAtEveryRateThePortAccepts) {
  PseudoTerminal pty;
  CCOM com;
  // 12345 is not a standard rate at all, so the loop proves the requested rate reaches the line
  // exactly.
  for (std::uint32_t rate : {14400u, 28800u, 56000u, 128000u, 256000u, 12345u}) {
    ASSERT_TRUE(com.Open(pty.path(), rate)) << rate;
    EXPECT_EQ(pty.LineRate(), rate);
  }
}

// Traced: 115384 is 184 (0.16%) above 115200, and 252000 is 4000 (1.56%) below 256000; 230400 is
// 10% below. A line rate of 0 is never granted, even for a request of 0.
TEST(SerialLine, ARateIsGrantedWhenTheLineRunsWithinTwoPercentOfIt) {
  EXPECT_TRUE(RateGranted(14400, 14400));
  EXPECT_TRUE(RateGranted(115200, 115384));  // a divisor's nearest rate
  EXPECT_TRUE(RateGranted(256000, 252000));
  EXPECT_FALSE(RateGranted(256000, 230400));
  EXPECT_FALSE(RateGranted(128000, 0));
  EXPECT_FALSE(RateGranted(0, 0));
}

TEST(CCOM, WritesAndReadsRawBytes) {
  PseudoTerminal pty;
  CCOM com;
  ASSERT_TRUE(com.Open(pty.path(), 115200));
  Bytes empty;
  // Nothing is waiting, and the call still succeeds at once without blocking.
  EXPECT_TRUE(com.ReadAvailable(empty));
  EXPECT_TRUE(empty.empty());
  // CR, XON, XOFF and LF are among these bytes, so any newline translation or software flow
  // control on the line would change or swallow them.
  const Bytes command{0x55, 0xAA, 0x0D, 0x11, 0x13, 0x0A};
  EXPECT_TRUE(com.Write(command));
  EXPECT_EQ(pty.Receive(command.size()), command);
  pty.Send(command);
  Bytes got;
  // ReadAvailable appends, so this polls for up to about 100 ms until all six bytes have been
  // gathered.
  for (int i = 0; i < 100 && got.size() < command.size(); ++i) {
    EXPECT_TRUE(com.ReadAvailable(got));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got, command);
}

TEST(CCOM, ReadAvailableKeepsReadingWhileBytesStreamIn) {
  PseudoTerminal pty;
  CCOM com;
  ASSERT_TRUE(com.Open(pty.path(), 115200));
  Bytes sent;
  // i * 7 wraps modulo 256, which gives a long pattern that does not repeat within any one chunk.
  for (int i = 0; i < 3000; ++i) sent.push_back(static_cast<std::uint8_t>(i * 7));
  // 3000 is a multiple of 100, so the last chunk ends exactly at sent.end(). Sending from another
  // thread keeps bytes arriving while ReadAvailable runs.
  std::thread sender([&] {
    for (std::size_t at = 0; at < sent.size(); at += 100) {
      pty.Send(Bytes(sent.begin() + static_cast<std::ptrdiff_t>(at),
                     sent.begin() + static_cast<std::ptrdiff_t>(at + 100)));
    }
  });
  Bytes got;
  while (got.size() < sent.size()) ASSERT_TRUE(com.ReadAvailable(got));
  sender.join();
  EXPECT_EQ(got, sent);
}

TEST(CCOM, AHungUpLineIsAFailedRead) {
  PseudoTerminal pty;
  CCOM com;
  ASSERT_TRUE(com.Open(pty.path(), 4800));
  // After this the slave reads fail, and CCOM must report that failure rather than an empty read.
  pty.Hangup();
  Bytes got;
  EXPECT_FALSE(com.ReadAvailable(got));
  EXPECT_TRUE(com.Close());
  EXPECT_FALSE(com.IsOpen());
}

}  // namespace
}  // namespace nivarel
