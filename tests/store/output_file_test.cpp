#include "store/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/file_io.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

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

// A program started while a file is being written must not inherit the half-written file.
TEST(OutputFile, TheTemporaryFileIsNotInheritedByStartedPrograms) {
  TempDir dir;
  auto file = OutputFile::Create(dir / "out.dat");
  ASSERT_TRUE(file);
  const int fd = DescriptorOf(file->temporaryPath());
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

}  // namespace
}  // namespace nivarel
