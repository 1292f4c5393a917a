/*
 * Matches paths written for a system that ignores letter case to their spelling on this disk,
 * turns local byte paths into file: addresses and back, and reads small regular files. pathOnDisk
 * walks a path one part at a time through entryIgnoringCase, which tries the exact name before
 * listing the folder with sameIgnoringCase; the type checks and readCdFile rely on stat or fstat
 * of the raw bytes.
 */
#include "cd_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace launcher {

namespace {

// A round trip through QString turns each invalid byte into a replacement character, so text that
// is not UTF-8 comes back changed.
bool isUtf8(const std::string& text) {
  return QString::fromUtf8(text).toUtf8().toStdString() == text;
}

// Names in UTF-8 compare as text; names in any other encoding compare in ASCII letters only.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (isUtf8(a) && isUtf8(b)) {
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
  }
  // Only A to Z fold here, so the sizes must match and every byte above 127 must be equal as it
  // is.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
         });
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The name of the folder's entry spelled like the given one, the exact spelling first; empty
// when there is none.
std::string entryIgnoringCase(const std::string& folder, const std::string& name) {
  // An empty folder stands for a relative path's first part, which is looked for in the working
  // folder.
  const std::string folderOrHere = folder.empty() ? "." : folder;
  if (name == "." || name == ".." || exists(folderOrHere + "/" + name)) return name;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folderOrHere, error)) {
    const std::string entryName = entry.path().filename().string();
    if (sameIgnoringCase(entryName, name)) return entryName;
  }
  return {};
}

bool hasType(const std::string& path, mode_t type) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

}  // namespace

std::string pathOnDisk(const std::string& path) {
  if (path.empty() || exists(path)) return path;
  std::string found = path.starts_with('/') ? "/" : "";
  size_t start = 0;
  while (start < path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    // Empty parts from doubled or leading slashes are skipped; for example html/Index.htm on a
    // disk holding HTML/index.htm becomes HTML, then HTML/index.htm.
    if (part.empty()) continue;
    const std::string entry = entryIgnoringCase(found, part);
    // One part missing in every letter case returns the whole path unchanged, so the caller goes
    // on with the original spelling.
    if (entry.empty()) return path;
    if (!found.empty() && !found.ends_with('/')) found += '/';
    found += entry;
  }
  if (path.ends_with('/')) found += '/';
  return found;
}

std::string programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the kernel's link cannot be read, the working folder stands in.
  return error ? std::filesystem::current_path().string() : program.parent_path().string();
}

QUrl fileUrl(const std::string& path) {
  // Every byte except unreserved ones and slashes is percent-encoded, so a Latin-1 name travels as
  // %XX, and localPath decodes it back to the same bytes.
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

std::optional<std::string> localPath(const QUrl& address) {
  if (!address.isLocalFile() || !address.host().isEmpty()) return std::nullopt;
  return QByteArray::fromPercentEncoding(address.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

std::optional<QByteArray> readCdFile(const std::string& path, qsizetype maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  QByteArray bytes;
  // The size is checked before any reading, so a file already too large costs no reads.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes;
  char chunk[65536];
  while (ok) {
    // One byte more than allowed is asked for, so that a file grown since fstat is caught.
    const ssize_t got =
        ::read(fd, chunk, std::min<qsizetype>(sizeof chunk, maxBytes - bytes.size() + 1));
    // An interrupted read is retried; any other error ends the loop with nullopt.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(chunk, got);
    ok = bytes.size() <= maxBytes;
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

bool isRegularFile(const std::string& path) {
  return hasType(path, S_IFREG);
}

bool isFolder(const std::string& path) {
  return hasType(path, S_IFDIR);
}

}  // namespace launcher
