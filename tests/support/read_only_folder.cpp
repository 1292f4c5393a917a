/*
 * Makes a temporary folder and, when asked, takes away the process's right to write in it. As root
 * it mounts a tmpfs there and later remounts that read-only; otherwise it strips the folder's
 * write permission. The destructor undoes either before it removes the folder.
 */
#include "support/read_only_folder.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nivarel::testing {

ReadOnlyFolder::ReadOnlyFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "nivarel-readonly-XXXXXX").string();
  // When mkdtemp fails, path_ stays empty and the destructor does nothing.
  if (!::mkdtemp(pattern.data())) return;
  path_ = pattern;
  if (::geteuid() == 0) {
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") == 0;
  }
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (path_.empty()) return;
  // The detached unmount comes first, so remove_all then deletes the folder underneath and not
  // just the tmpfs contents.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  // Write permission is given back first, because MakeReadOnly may have taken it and remove_all
  // could not delete the contents without it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

bool ReadOnlyFolder::MakeReadOnly() {
  if (mounted_) {
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                nullptr) == 0) {
      return true;
    }
    whyNot_ = std::string("can't remount read-only: ") + std::strerror(errno);
    return false;
  }
  // Permissions do not stop root, so without the tmpfs there is no way to make the folder
  // read-only.
  if (::geteuid() == 0) {
    whyNot_ = "running as root and no tmpfs could be mounted";
    return false;
  }
  std::error_code error;
  // Read and execute only: entries can still be listed and opened, but none can be created,
  // renamed or removed.
  std::filesystem::permissions(
      path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
      std::filesystem::perm_options::replace, error);
  if (error) whyNot_ = error.message();
  return !error;
}

}  // namespace nivarel::testing
