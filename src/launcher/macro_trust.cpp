#include "macro_trust.h"

#include <filesystem>

#include "cd_path.h"

namespace launcher {

bool macroAllowedFrom(const QUrl& page, const std::string& launcherFolder) {
  const std::optional<std::string> pagePath = localPath(page);
  if (!pagePath) return false;
  // Canonical paths, so that neither ".." nor a symbolic link leads out of the folder.
  std::error_code error;
  const std::string canonicalPage = std::filesystem::canonical(*pagePath, error).string();
  if (error) return false;
  const std::string folder = std::filesystem::canonical(launcherFolder, error).string();
  if (error) return false;
  return canonicalPage == folder ||
         canonicalPage.starts_with(folder.ends_with('/') ? folder : folder + '/');
}

}  // namespace launcher
