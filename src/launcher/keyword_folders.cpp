#include "keyword_folders.h"

#include <QFile>
#include <QStandardPaths>

namespace launcher {

namespace {

std::string userFolder(QStandardPaths::StandardLocation location) {
  return QFile::encodeName(QStandardPaths::writableLocation(location)).toStdString();
}

}  // namespace

std::vector<KeywordFolder> linuxKeywordFolders(const std::string& launcherFolder) {
  return {
      {"syspath", "/usr/bin"},
      {"winpath", "/usr"},
      {"progfilepath", "/opt"},
      {"cdrompath", launcherFolder},
      {"mydocpath", userFolder(QStandardPaths::DocumentsLocation)},
      // Linux desktops keep no folder of favourites; like a folder that cannot be obtained,
      // the keyword becomes empty text.
      {"favpath", ""},
      {"deskpath", userFolder(QStandardPaths::DesktopLocation)},
      {"progmenupath", userFolder(QStandardPaths::ApplicationsLocation)},
  };
}

}  // namespace launcher
