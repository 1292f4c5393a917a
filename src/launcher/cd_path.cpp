#include "cd_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace launcher {

namespace {

// The name of the folder's entry spelled like the given one, the exact spelling first; empty
// when there is none.
QString entryIgnoringCase(const QString& folder, const QString& name) {
  const QDir dir(folder);
  if (name == "." || name == ".." || QFileInfo::exists(dir.filePath(name))) return name;
  const QStringList entries =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  }
  return {};
}

}  // namespace

QString pathOnDisk(const QString& path) {
  if (path.isEmpty() || QFileInfo::exists(path)) return path;
  QString found = path.startsWith('/') ? QStringLiteral("/") : QString();
  for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
    const QString entry = entryIgnoringCase(found.isEmpty() ? QStringLiteral(".") : found, part);
    if (entry.isEmpty()) return path;
    if (!found.isEmpty() && !found.endsWith('/')) found += '/';
    found += entry;
  }
  if (path.endsWith('/')) found += '/';
  return found;
}

QString pathOnDisk(const std::string& path) {
  return pathOnDisk(QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace launcher
