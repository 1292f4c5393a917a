/*
 * Gives a test a folder made with mkdtemp under the system temp directory, removed with all its
 * contents when the object is destroyed. Copying is deleted, so only one object removes the
 * folder.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace nivarel::testing {

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nivarel-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // Errors go into `ignored` and are not thrown.
    std::error_code ignored;
    // Owner permissions come back first, so a folder a test made read-only can still be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace nivarel::testing
