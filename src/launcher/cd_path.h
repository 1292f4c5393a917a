#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>
#include <string>

namespace launcher {

// Paths are the file system's bytes throughout the launcher: a CD folder may be named in any
// 8-bit encoding (Latin-1 "é" is no UTF-8), which text would not carry through.

// CDs are written on Windows, whose file names ignore letter case: a CD may hold AUTORUN.INF
// or name HTML\Index.htm for html/index.htm. The path as it is spelled on disk when it exists
// in any letter case (an exact match first), otherwise the path unchanged.
std::string pathOnDisk(const std::string& path);

// The folder of the running program, from the kernel's own link to it.
std::string programFolder();

// A file: address for a local path, and the local path of a file: address on this machine
// (nullopt for any other address).
QUrl fileUrl(const std::string& path);
std::optional<std::string> localPath(const QUrl& address);

// The content of a regular file of at most `maxBytes`. The open never waits, so a FIFO cannot
// hang the launcher, and neither a device nor a link to one is read; nullopt then.
std::optional<QByteArray> readCdFile(const std::string& path, qsizetype maxBytes);

bool isRegularFile(const std::string& path);
bool isFolder(const std::string& path);

}  // namespace launcher
