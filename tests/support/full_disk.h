#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nivarel::testing {

// A folder on a small file system of its own (a tmpfs, which needs root) that a test fills up,
// so that writes into it fail as they do on a full disk. The file system is unmounted and the
// folder removed when the object goes, whatever the test did.
//
// Where nothing can be mounted, the folder is an ordinary one and Fill() makes the process (and
// the programs it starts) unable to grow any file instead, with a limit on file size: writes then
// fail with "File too large" rather than "No space left on device". Tests that need the real
// file system call GTEST_SKIP() with whyNotMounted().
class FullDisk {
 public:
  explicit FullDisk(std::size_t bytes = 4 << 20);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& whyNotMounted() const { return whyNotMounted_; }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // The names of the files in the folder, besides what Fill keeps there.
  std::vector<std::string> Names() const;

  // Takes every free block, so that the next write that needs one fails. False when the
  // file system could not be filled.
  bool Fill();
  // Gives back what Fill took.
  void Free();

  // Why a write into the filled folder fails, as the programs say it: the disk is full, or with
  // the file-size limit, the file is too large.
  const char* fullReason() const {
    return mounted_ ? "the disk is full" : "the file is larger than this system allows";
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string whyNotMounted_;
  bool limited_ = false;
  rlimit savedLimit_{};
};

}  // namespace nivarel::testing
