#include "store/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "store/file_io.h"
#include "support/file_text.h"
#include "support/full_disk.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using std::filesystem::perms;
using testing::TempDir;

// The descriptor this process holds open on `path`, -1 when there is none.
int DescriptorOf(const std::filesystem::path& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

// The names in `folder` (and its subfolders) that are temporary files left behind.
std::vector<std::string> LeftOverTemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".nivarel-", 0) == 0) found.push_back(name);
  }
  return found;
}

// A program started while a file is being written must not inherit the half-written file.
TEST(OutputFile, TheTemporaryFileIsNotInheritedByStartedPrograms) {
  TempDir dir;
  auto file = OutputFile::Create(dir / "out.dat");
  ASSERT_TRUE(file.ok());
  const auto temporary = LeftOverTemporaryFiles(dir.path());
  ASSERT_EQ(temporary.size(), 1u);
  const int fd = DescriptorOf(dir / temporary.front());
  ASSERT_GE(fd, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

// Saving over a file the user may not write fails as opening it for writing would, even where the
// folder would allow replacing it. Checked as an ordinary user, since root may write anything.
TEST(OutputFile, AFileTheUserMayNotWriteIsNotReplaced) {
  using std::filesystem::perms;
  TempDir dir;
  const auto target = dir / "locked.dat";
  ASSERT_TRUE(WriteFileReplacing(target, std::string_view("kept")));
  std::filesystem::permissions(target, perms::owner_read | perms::group_read | perms::others_read);
  std::filesystem::permissions(dir.path(), perms::all);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    ::_exit(WriteFileReplacing(target, std::string_view("new")) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(testing::FileText(target), "kept");
}

// A file written to a symbolic link lands in the file at the end of the link chain, however the
// links are written (relative to their own folder, absolute, or pointing to no file yet), and
// every link stays as it was.
TEST(OutputFile, WritingThroughALinkReplacesTheFileAtTheEndOfTheChain) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it points to
    std::string target;
  };
  TempDir dir;
  fs::create_directory(dir / "shared");
  const Case cases[] = {
      {"relative", {{"one.dat", "shared/real.dat"}}, "shared/real.dat"},
      {"chain through another folder",
       {{"two.dat", "shared/hop.dat"}, {"shared/hop.dat", "real.dat"}},
       "shared/real.dat"},
      {"absolute", {{"three.dat", (dir / "shared" / "real.dat").string()}}, "shared/real.dat"},
      {"to no file yet", {{"four.dat", "shared/new.dat"}}, "shared/new.dat"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileReplacing(dir / "shared" / "real.dat", std::string_view("old")));
    for (const auto& [link, to] : c.links) fs::create_symlink(to, dir / link);
    const fs::path written = dir / c.links.front().first;
    EXPECT_TRUE(WriteFileReplacing(written, std::string_view(c.name))) << c.name;
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / link)) << c.name << ": " << link;
      std::error_code error;
      EXPECT_EQ(fs::read_symlink(dir / link, error), fs::path(to)) << c.name << ": " << link;
    }
    EXPECT_EQ(testing::FileText(dir / c.target), c.name);
    EXPECT_EQ(testing::FileText(written), c.name);
    EXPECT_TRUE(LeftOverTemporaryFiles(dir.path()).empty()) << c.name;
  }
}

// A link that leads back to itself names no file: the write fails and the links stay.
TEST(OutputFile, ALinkLoopIsNotWritten) {
  namespace fs = std::filesystem;
  TempDir dir;
  fs::create_symlink("b.dat", dir / "a.dat");
  fs::create_symlink("a.dat", dir / "b.dat");
  const auto file = OutputFile::Create(dir / "a.dat");
  EXPECT_FALSE(file.ok());
  EXPECT_EQ(file.result().reason(), "the name's links loop");
  EXPECT_TRUE(fs::is_symlink(dir / "a.dat"));
  EXPECT_TRUE(fs::is_symlink(dir / "b.dat"));
  EXPECT_TRUE(LeftOverTemporaryFiles(dir.path()).empty());
}

// A link another user planted in a sticky folder that everyone may write is not followed, as the
// kernel's protected-symlinks rule would have it; the user's own links there, and links in other
// folders, are.
TEST(OutputFile, AnotherUsersLinkInAStickySharedFolderIsNotFollowed) {
  namespace fs = std::filesystem;
  constexpr uid_t kOtherUser = 65534;
  struct Case {
    const char* name;
    perms folderMode;
    uid_t linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky shared folder", perms::all | perms::sticky_bit, kOtherUser,
       false},
      {"the user's own link in a sticky shared folder", perms::all | perms::sticky_bit, ::geteuid(),
       true},
      {"another user's link in a folder without the sticky bit", perms::all, kOtherUser, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "shared");
    ASSERT_TRUE(WriteFileReplacing(dir / "victim.dat", std::string_view("victim")));
    fs::create_symlink(dir / "victim.dat", dir / "shared" / "out.dat");
    if (::lchown((dir / "shared" / "out.dat").c_str(), c.linkOwner, c.linkOwner) != 0) {
      GTEST_SKIP() << "can't give the link to another user: not root";
    }
    fs::permissions(dir / "shared", c.folderMode);
    const WriteResult written = WriteFileReplacing(dir / "shared" / "out.dat", "new");
    EXPECT_EQ(written.ok(), c.followed);
    EXPECT_EQ(written.reason(), c.followed ? "" : "permission denied");
    EXPECT_EQ(testing::FileText(dir / "victim.dat"), c.followed ? "new" : "victim");
    EXPECT_TRUE(fs::is_symlink(dir / "shared" / "out.dat"));
    EXPECT_TRUE(LeftOverTemporaryFiles(dir.path()).empty());
  }
}

// A write into a folder removes the temporary files earlier writes there left behind, but only
// its own kind, of this user, an hour old and held by no writer still at work.
TEST(OutputFile, StaleTemporaryFilesOfOurOwnAreRemovedBesideTheTarget) {
  namespace fs = std::filesystem;
  TempDir dir;
  const auto leave = [&](const std::string& name, int ageSeconds) {
    std::ofstream(dir / name) << "left";
    const timespec times[2] = {{::time(nullptr) - ageSeconds, 0},
                               {::time(nullptr) - ageSeconds, 0}};
    ::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0);
  };
  constexpr int kTwoHours = 2 * 60 * 60;
  leave(".nivarel-Ab3xY9", kTwoHours);
  leave(".nivarel-fresh1", 60);
  leave(".nivarel-long-name", kTwoHours);
  leave(".nivarel-other1", kTwoHours);
  const bool otherUser = ::chown((dir / ".nivarel-other1").c_str(), 65534, 65534) == 0;
  const auto before = LeftOverTemporaryFiles(dir.path());
  auto live = OutputFile::Create(dir / "live.dat");
  ASSERT_TRUE(live.ok());
  ASSERT_TRUE(live.Write(std::string_view("still writing")));
  std::vector<std::string> liveName = LeftOverTemporaryFiles(dir.path());
  std::erase_if(liveName, [&](const std::string& name) {
    return std::find(before.begin(), before.end(), name) != before.end();
  });
  ASSERT_EQ(liveName.size(), 1u);
  const timespec old[2] = {{::time(nullptr) - kTwoHours, 0}, {::time(nullptr) - kTwoHours, 0}};
  ::utimensat(AT_FDCWD, (dir / liveName.front()).c_str(), old, 0);

  ASSERT_TRUE(WriteFileReplacing(dir / "out.dat", std::string_view("new")));

  EXPECT_FALSE(fs::exists(dir / ".nivarel-Ab3xY9"));
  EXPECT_TRUE(fs::exists(dir / ".nivarel-fresh1"));
  EXPECT_TRUE(fs::exists(dir / ".nivarel-long-name"));
  EXPECT_EQ(fs::exists(dir / ".nivarel-other1"), otherUser);
  EXPECT_TRUE(live.Commit());
  EXPECT_EQ(testing::FileText(dir / "live.dat"), "still writing");
}

// On a full disk the write fails, the earlier file keeps every byte and no temporary file stays.
TEST(OutputFile, AFullDiskKeepsTheEarlierFile) {
  testing::FullDisk disk;
  const std::string earlier(10000, 'e');
  ASSERT_TRUE(WriteFileReplacing(disk / "out.dat", earlier));
  ASSERT_TRUE(disk.Fill());
  const WriteResult written = WriteFileReplacing(disk / "out.dat", std::string(100000, 'n'));
  EXPECT_FALSE(written);
  EXPECT_EQ(written.reason(), disk.fullReason());
  disk.Free();
  EXPECT_EQ(testing::FileText(disk / "out.dat"), earlier);
  EXPECT_TRUE(LeftOverTemporaryFiles(disk.path()).empty());
}

// A failed write says why, in words the user knows.
TEST(OutputFile, AFailedWriteSaysWhy) {
  TempDir dir;
  EXPECT_EQ(WriteFileReplacing(dir / "no-folder" / "out.dat", std::string_view("x")).reason(),
            "the folder does not exist");
  EXPECT_EQ(WriteFileReplacing(dir / "out.dat", std::string_view("x")).reason(), "");

  testing::ReadOnlyFolder readOnly;
  ASSERT_TRUE(WriteFileReplacing(readOnly / "kept.dat", std::string_view("kept")));
  if (!readOnly.MakeReadOnly()) GTEST_SKIP() << readOnly.whyNot();
  // Root is stopped only by a file system mounted read-only; anyone else by the folder's mode.
  EXPECT_EQ(WriteFileReplacing(readOnly / "kept.dat", std::string_view("new")).reason(),
            readOnly.ownFileSystem() ? "the file system is read-only" : "permission denied");
  EXPECT_EQ(testing::FileText(readOnly / "kept.dat"), "kept");
}

// A folder the user may not write into: permission denied. Checked as an ordinary user (root
// writes as nobody), since root may write anything.
TEST(OutputFile, AFolderTheUserMayNotWriteSaysPermissionDenied) {
  TempDir dir;
  std::filesystem::permissions(dir.path(), perms::owner_read | perms::owner_exec |
                                               perms::group_read | perms::group_exec |
                                               perms::others_read | perms::others_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    const WriteResult written = WriteFileReplacing(dir / "out.dat", std::string_view("x"));
    ::_exit(written.reason() == "permission denied" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::filesystem::permissions(dir.path(), perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
}

}  // namespace
}  // namespace nivarel
