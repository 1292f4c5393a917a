#include "store/settings.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/file_io.h"
#include "store/file_lock.h"
#include "store/measurement_locale.h"
#include "support/file_text.h"
#include "support/full_disk.h"
#include "support/measurement_locale_env.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::FullDisk;
using testing::MeasurementLocaleEnv;
using testing::TempDir;

std::string Text(const std::filesystem::path& path) {
  const auto bytes = ReadRegularFile(path, kMaxIniFileSize).value_or(std::vector<std::uint8_t>{});
  return std::string(bytes.begin(), bytes.end());
}

TEST(Settings, AMissingFileGivesEveryDefault) {
  const MeasurementLocaleEnv locale("C.UTF-8");
  TempDir dir;
  const Settings settings(dir / "Nivarel.ini");
  EXPECT_EQ(settings.Read(kSaturationsHigh), 94);
  EXPECT_EQ(settings.Read(kSaturationsLow), 88);
  EXPECT_EQ(settings.Read(kPrHigh), 150);
  EXPECT_EQ(settings.Read(kPrLow), 60);
  EXPECT_EQ(settings.Read(kDesaturationsEvent), 4);
  EXPECT_EQ(settings.Read(kPulseEvent), 6);
  EXPECT_EQ(settings.Read(kUnitSetup), 0);
  EXPECT_EQ(settings.ReadDefaultCom(), "");
}

TEST(Settings, UnitsNeverChosenFollowTheLocalesMeasurements) {
  struct Case {
    const char* lang;
    const char* lcMeasurement;
    const char* lcAll;
    int unitSetup;
  };
  for (const Case c :
       {Case{"de_DE.UTF-8", "", "", 1}, Case{"en_US.UTF-8", "", "", 0},
        Case{"en_GB.UTF-8", "", "", 1}, Case{"C.UTF-8", "", "", 0}, Case{"", "", "", 0},
        Case{"en_US.UTF-8", "en_GB.UTF-8", "", 1}, Case{"de_DE.UTF-8", "en_US.UTF-8", "", 0},
        Case{"en_US.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8", 1}}) {
    const MeasurementLocaleEnv locale(c.lang, c.lcMeasurement, c.lcAll);
    TempDir dir;
    EXPECT_EQ(Settings(dir / "n.ini").Read(kUnitSetup), c.unitSetup)
        << c.lang << " " << c.lcMeasurement << " " << c.lcAll;
  }
}

TEST(Settings, AStoredUnitChoiceWinsOverTheLocale) {
  for (const auto& [lang, stored] : {std::pair{"de_DE.UTF-8", 0}, std::pair{"en_US.UTF-8", 1}}) {
    const MeasurementLocaleEnv locale(lang);
    TempDir dir;
    const Settings settings(dir / "n.ini");
    ASSERT_TRUE(settings.Write(kUnitSetup, stored));
    EXPECT_EQ(settings.Read(kUnitSetup), stored) << lang;
  }
}

TEST(Settings, ALocaleMeasuresInMetricUnlessItsTerritoryDoesNot) {
  for (const auto& [name, metric] :
       {std::pair{"de_DE.UTF-8", true}, std::pair{"en_GB", true}, std::pair{"sr_RS@latin", true},
        std::pair{"fr_ca.utf8", true}, std::pair{"en_US.UTF-8", false}, std::pair{"es_US", false},
        std::pair{"en_LR.UTF-8", false}, std::pair{"my_MM", false}, std::pair{"C.UTF-8", false},
        std::pair{"POSIX", false}, std::pair{"de", false}, std::pair{"", false},
        std::pair{"en_", false}}) {
    EXPECT_EQ(LocaleMeasuresInMetric(name), metric) << name;
  }
}

TEST(Settings, TheDefaultFileIsInTheCurrentDirectory) {
  EXPECT_EQ(Settings().path(), std::filesystem::path("./Nivarel.ini"));
}

TEST(Settings, AnIntegerIsTheValuesLeadingNumber) {
  struct Case {
    const char* value;
    int expected;
  };
  for (const Case c : {Case{"95", 95}, Case{"  91  ", 91}, Case{"90abc", 90}, Case{"-3", -3},
                       Case{"+7", 7}, Case{"abc", 6}, Case{"", 6}, Case{"\"12\"", 12},
                       Case{"99999999999", 2147483647}, Case{"- 5", 6}}) {
    TempDir dir;
    ASSERT_TRUE(WriteFileReplacing(dir / "n.ini", "[setup]\nPulseEvent=" + std::string(c.value)));
    EXPECT_EQ(Settings(dir / "n.ini").Read(kPulseEvent), c.expected) << c.value;
  }
}

TEST(Settings, SectionsAndKeysMatchWithoutRegardToCase) {
  TempDir dir;
  ASSERT_TRUE(WriteFileReplacing(dir / "n.ini",
                                 "[other]\nPrLow=10\n[SETUP]\r\n  prlow = 55\r\nPrLow=44\r\n"));
  EXPECT_EQ(Settings(dir / "n.ini").Read(kPrLow), 55);
}

TEST(Settings, DefaultComIsCutToNineCharacters) {
  TempDir dir;
  const Settings settings(dir / "n.ini");
  ASSERT_TRUE(settings.WriteString("DefaultCOM", "ttyUSB0123456"));
  EXPECT_EQ(settings.ReadDefaultCom(), "ttyUSB012");
}

TEST(Settings, TheFirstWriteCreatesTheFile) {
  TempDir dir;
  const Settings settings(dir / "n.ini");
  ASSERT_TRUE(settings.Write(kUnitSetup, 1));
  EXPECT_EQ(Text(dir / "n.ini"), "[setup]\nUnitSetup=1\n");
  EXPECT_EQ(settings.Read(kUnitSetup), 1);
}

TEST(Settings, WritingAKeyKeepsEveryOtherLine) {
  TempDir dir;
  const std::string before =
      "; clinic settings\r\n[setup]\r\nSaturationsHigh=95\r\nPrHigh = 140\r\n\r\n"
      "[printer]\r\nname=Ward 3\r\n";
  ASSERT_TRUE(WriteFileReplacing(dir / "n.ini", before));
  const Settings settings(dir / "n.ini");
  ASSERT_TRUE(settings.Write(kPrHigh, 150));
  ASSERT_TRUE(settings.Write(kPrLow, 50));
  ASSERT_TRUE(settings.WriteString("DefaultCOM", "ttyUSB0"));
  EXPECT_EQ(Text(dir / "n.ini"),
            "; clinic settings\r\n[setup]\r\nSaturationsHigh=95\r\nPrHigh=150\r\nPrLow=50\r\n"
            "DefaultCOM=ttyUSB0\r\n\r\n[printer]\r\nname=Ward 3\r\n");
}

// Lines may end in CR LF, LF or a lone CR, and a write keeps the ending the file uses.
TEST(Settings, LinesEndInCrLfLfOrALoneCr) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"CR LF", "[setup]\r\nPrLow=55\r\nPrHigh=140\r\n[other]\r\nPrLow=1\r\n",
       "[setup]\r\nPrLow=55\r\nPrHigh=150\r\n[other]\r\nPrLow=1\r\n"},
      {"LF", "[setup]\nPrLow=55\nPrHigh=140\n[other]\nPrLow=1\n",
       "[setup]\nPrLow=55\nPrHigh=150\n[other]\nPrLow=1\n"},
      {"CR", "[setup]\rPrLow=55\rPrHigh=140\r[other]\rPrLow=1\r",
       "[setup]\rPrLow=55\rPrHigh=150\r[other]\rPrLow=1\r"},
      {"mixed", "[setup]\rPrLow=55\nPrHigh=140\r\n[other]\rPrLow=1",
       "[setup]\rPrLow=55\rPrHigh=150\r[other]\rPrLow=1\r"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(WriteFileReplacing(dir / "n.ini", c.before));
    const Settings settings(dir / "n.ini");
    EXPECT_EQ(settings.Read(kPrLow), 55) << c.name;
    EXPECT_EQ(settings.Read(kPrHigh), 140) << c.name;
    ASSERT_TRUE(settings.Write(kPrHigh, 150)) << c.name;
    EXPECT_EQ(Text(dir / "n.ini"), c.after) << c.name;
  }
}

// A settings file kept elsewhere and linked into the working folder stays linked.
TEST(Settings, WritingThroughALinkChangesTheLinkedFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "clinic");
  ASSERT_TRUE(WriteFileReplacing(dir / "clinic" / "setup.ini", "[setup]\nPrLow=55\n"));
  std::filesystem::create_symlink("clinic/setup.ini", dir / "Nivarel.ini");
  const Settings settings(dir / "Nivarel.ini");
  ASSERT_TRUE(settings.Write(kPrHigh, 150));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "Nivarel.ini"));
  EXPECT_EQ(Text(dir / "clinic" / "setup.ini"), "[setup]\nPrLow=55\nPrHigh=150\n");
}

TEST(Settings, AFailedWriteIsReported) {
  TempDir dir;
  EXPECT_FALSE(Settings(dir / "no-folder" / "n.ini").Write(kUnitSetup, 1));
}

TEST(Settings, SeveralValuesAreWrittenInOneGo) {
  TempDir dir;
  const Settings settings(dir / "n.ini");
  const IntSetting values[] = {{kPrHigh, 140}, {kPrLow, 50}, {kPrHigh, 145}};
  ASSERT_TRUE(settings.Write(values));
  EXPECT_EQ(Text(dir / "n.ini"), "[setup]\nPrHigh=145\nPrLow=50\n");
}

// Each program reads the file again under the lock, so neither replaces the other's keys with
// the file as it was before.
TEST(Settings, TwoProgramsWritingAtOnceLoseNoKey) {
  // On a tmpfs where one can be mounted: the lock is the same there, and no sync waits for a disk.
  const FullDisk dir(16 << 20);
  constexpr int kKeysEach = 2000;
  std::vector<pid_t> writers;
  for (const char* prefix : {"a", "b"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const Settings settings(dir / "Nivarel.ini");
      bool allWritten = true;
      for (int i = 0; i < kKeysEach; ++i) {
        allWritten =
            settings.WriteString(prefix + std::to_string(i), std::to_string(i)) && allWritten;
      }
      ::_exit(allWritten ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  const IniFile ini(dir / "Nivarel.ini");
  int missing = 0;
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kKeysEach; ++i) {
      missing += ini.ReadInt(kSettingsSection, prefix + std::to_string(i), -1) != i;
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST(Settings, AWriteWaitsForTheLockAndGivesUpWhenItIsKept) {
  TempDir dir;
  const auto held = FileLock::Acquire(LockFileFor(dir / "n.ini"), std::chrono::milliseconds(0));
  ASSERT_TRUE(held);
  EXPECT_FALSE(FileLock::Acquire(LockFileFor(dir / "n.ini"), std::chrono::milliseconds(50)));
  const int other = ::open(LockFileFor(dir / "n.ini").c_str(), O_RDONLY);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is not visible to others";
  ::close(other);
}

TEST(Settings, ALinkPlantedAsTheLockFileIsNotFollowed) {
  TempDir dir;
  std::filesystem::create_symlink(dir / "elsewhere", LockFileFor(dir / "n.ini"));
  EXPECT_FALSE(Settings(dir / "n.ini").Write(kUnitSetup, 1));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  EXPECT_FALSE(std::filesystem::exists(dir / "n.ini"));
}

TEST(Settings, AWriteToAFullDiskFailsAndKeepsTheFileAsItWas) {
  FullDisk disk;
  const Settings settings(disk / "Nivarel.ini");
  ASSERT_TRUE(settings.Write(kSaturationsHigh, 95));
  const std::string before = Text(disk / "Nivarel.ini");
  ASSERT_TRUE(disk.Fill());
  const auto namesBefore = disk.Names();

  const IntSetting values[] = {{kPrHigh, 140}, {kPrLow, 50}};
  EXPECT_EQ(settings.Write(values).reason(), disk.fullReason());
  EXPECT_EQ(settings.WriteString("DefaultCOM", "ttyUSB0").reason(), disk.fullReason());
  EXPECT_EQ(Text(disk / "Nivarel.ini"), before);
  EXPECT_EQ(disk.Names(), namesBefore) << "a temporary file was left";
}

}  // namespace
}  // namespace nivarel
