#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "library/night_library.h"

namespace nivarel::app {

// The viewer's one way to the library of nights: every page and command asks it for the library
// and tells it when the library changed, so the pages that show the library read it again.
class LibrarySession : public QObject {
  Q_OBJECT

 public:
  explicit LibrarySession(std::filesystem::path path = DefaultLibraryPath(),
                          QObject* parent = nullptr);

  // The library, opened on first use; nullptr with a message for the user in `error` when the file
  // cannot be used. A failed open is tried again on the next call.
  NightLibrary* Open(std::string& error);
  // Lets go of the file (before it is set aside and rebuilt); the next Open opens it again.
  void Close();
  const std::filesystem::path& path() const { return path_; }

  // Called after a change to the library (a night added, a patient added, a rebuild).
  void NotifyChanged();

 signals:
  void changed();

 private:
  std::filesystem::path path_;
  std::optional<NightLibrary> library_;
};

// What to do about a library that cannot be used, said after the reason.
QString RebuildLibraryHint();

}  // namespace nivarel::app
