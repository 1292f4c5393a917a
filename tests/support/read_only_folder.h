#pragma once

#include <filesystem>
#include <string>

namespace nivarel::testing {

// A folder a test fills and then makes read-only. As root, whom permissions do not stop, it is a
// tmpfs of its own remounted read-only; otherwise its permissions are taken away. Unmounted and
// removed when the object goes.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder();
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // False (with whyNot()) when the folder could not be made read-only for this process.
  bool MakeReadOnly();
  const std::string& whyNot() const { return whyNot_; }
  // Whether the folder is a file system of its own (as root), which becomes read-only as a whole.
  bool ownFileSystem() const { return mounted_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace nivarel::testing
