#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/patient_file.h"
#include "store/saved_data.h"
#include "store/settings.h"
#include "store/string_table.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

namespace fs = std::filesystem;

// Something at a file's place that is no file to read: a reader must refuse each of them at once.
enum class NotAFile { kFifo, kLinkToDevZero, kFolder, kTooLarge };

struct OutsideCase {
  const char* name;
  NotAFile kind;
};

void PrintTo(const OutsideCase& outside, std::ostream* out) {
  *out << outside.name;
}

// Puts `kind` at `path`. A too-large file starts with `head`, text its reader would take, and
// goes on sparse, so it costs no disc space.
void Place(NotAFile kind, const fs::path& path, std::size_t limit, const std::string& head) {
  switch (kind) {
    case NotAFile::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      break;
    case NotAFile::kLinkToDevZero:
      fs::create_symlink("/dev/zero", path);
      break;
    case NotAFile::kFolder:
      fs::create_directory(path);
      break;
    case NotAFile::kTooLarge:
      std::ofstream(path) << head << std::flush;
      fs::resize_file(path, limit + 1);
      break;
  }
}

// Runs `reader` in a child process that a blocked open or an endless read cannot keep: the
// child is stopped by an alarm after three seconds, and passes only when `reader` says so.
void ExpectRefusedAtOnce(const std::function<bool()>& reader) {
  EXPECT_EXIT(
      {
        ::alarm(3);
        ::_exit(reader() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// What lies at a path, as far as a refused write must leave it alone.
std::string Describe(const fs::path& path) {
  const fs::file_status status = fs::symlink_status(path);
  const bool sized = fs::is_regular_file(status);
  return std::to_string(static_cast<int>(status.type())) + " " +
         (sized ? std::to_string(fs::file_size(path)) : std::string());
}

class OutsideFile : public ::testing::TestWithParam<OutsideCase> {
 protected:
  fs::path Bad(const char* name, std::size_t limit, const std::string& head = "x") {
    const fs::path path = dir.path() / name;
    Place(GetParam().kind, path, limit, head);
    return path;
  }
  testing::TempDir dir;
};

TEST_P(OutsideFile, TheReadHelperRefusesIt) {
  const fs::path path = Bad("x.bin", 1000);
  ExpectRefusedAtOnce([&] { return !ReadRegularFile(path, 1000).has_value(); });
}

TEST_P(OutsideFile, OpenSavedDataSaysItCannotOpenTheFile) {
  const fs::path path = Bad("x.dat", kMaxDatFileSize, std::string(6, '\0'));
  ExpectRefusedAtOnce([&] {
    RecordingStore store;
    const PatientFile patients(dir.path() / "patients.dat");
    return OpenSavedData(store, path, patients) == MessageId::kCantOpenFile;
  });
}

TEST_P(OutsideFile, TheStringsFileOverridesNothing) {
  const fs::path path = Bad("NivarelStrings.txt", kMaxStringsFileSize, "156=x\n");
  ExpectRefusedAtOnce([&] { return StringTable::FromFile(path).empty(); });
}

TEST_P(OutsideFile, SettingsKeepTheirDefaultsAndAreNotWrittenOverIt) {
  const fs::path path = Bad("Nivarel.ini", kMaxIniFileSize, "[setup]\nPrLow=50\n");
  const std::string before = Describe(path);
  ExpectRefusedAtOnce([&] {
    const Settings settings(path);
    return settings.Read(kPrLow) == kPrLow.defaultValue && !settings.Write(kPrLow, 40) &&
           Describe(path) == before;
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutsideFile,
                         ::testing::Values(OutsideCase{"Fifo", NotAFile::kFifo},
                                           OutsideCase{"LinkToDevZero", NotAFile::kLinkToDevZero},
                                           OutsideCase{"Folder", NotAFile::kFolder},
                                           OutsideCase{"TooLarge", NotAFile::kTooLarge}),
                         [](const auto& info) { return std::string(info.param.name); });

// The patient file is read slot by slot, never whole, so only what is no file counts here.
using OutsidePatientFile = OutsideFile;

TEST_P(OutsidePatientFile, IsNeitherReadNorWritten) {
  const fs::path path = Bad("pationtrec.dat", kPatientFileFullSize);
  ExpectRefusedAtOnce([&] {
    const PatientFile patients(path);
    RecordingStore store;
    patients.LoadPatientSlot(store, 4);
    return patients.Ensure() == PatientFile::EnsureResult::kFailed && store.g_Patient.nId == 5 &&
           !patients.WriteSlot(PatientRecord{}, 5);
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutsidePatientFile,
                         ::testing::Values(OutsideCase{"Fifo", NotAFile::kFifo},
                                           OutsideCase{"LinkToDevZero", NotAFile::kLinkToDevZero},
                                           OutsideCase{"Folder", NotAFile::kFolder}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRegularFile, ReadsAFileOfExactlyTheLimit) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "x.bin";
  { std::ofstream(path) << "12345"; }
  const auto bytes = ReadRegularFile(path, 5);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "12345");
  EXPECT_FALSE(ReadRegularFile(path, 4));
}

TEST(ReadRegularFile, FollowsALinkToARegularFile) {
  testing::TempDir dir;
  { std::ofstream(dir.path() / "real.bin") << "abc"; }
  fs::create_symlink(dir.path() / "real.bin", dir.path() / "link.bin");
  EXPECT_EQ(ReadRegularFile(dir.path() / "link.bin", 10)->size(), 3u);
}

TEST(OpenRegularFile, CreatesAMissingFileAndRefusesAFifoForWriting) {
  testing::TempDir dir;
  EXPECT_TRUE(OpenRegularFile(dir.path() / "new.bin", O_RDWR | O_CREAT).ok());
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "new.bin"));
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  ExpectRefusedAtOnce([&] { return !OpenRegularFile(dir.path() / "fifo", O_WRONLY).ok(); });
}

}  // namespace
}  // namespace nivarel
