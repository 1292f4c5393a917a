#pragma once

#include <QString>
#include <string>

namespace launcher {

// CDs are written on Windows, whose file names ignore letter case: a CD may hold AUTORUN.INF
// or name HTML\Index.htm for html/index.htm. The path as it is spelled on disk when it exists
// in any letter case (an exact match first), otherwise the path unchanged.
QString pathOnDisk(const QString& path);
// The same for a path in the file system's bytes.
QString pathOnDisk(const std::string& path);

}  // namespace launcher
