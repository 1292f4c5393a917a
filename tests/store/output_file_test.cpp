#include "store/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace nivarel
