/*
 * Opens the library file on first request and keeps it open until Close, so later requests reuse
 * it. It also passes change notices on through the changed signal.
 */
#include "app/library_session.h"

#include <utility>

namespace nivarel::app {

LibrarySession::LibrarySession(std::filesystem::path path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {}

NightLibrary* LibrarySession::Open(std::string& error) {
  if (!library_) {
    // The opened library is moved into the optional. Later calls return a pointer into it until
    // Close resets it.
    if (auto opened = NightLibrary::Open(path_, error)) library_.emplace(std::move(*opened));
  }
  return library_ ? &*library_ : nullptr;
}

void LibrarySession::Close() {
  library_.reset();
}

void LibrarySession::NotifyChanged() {
  emit changed();
}

QString RebuildLibraryHint() {
  return "File \u25b8 Rebuild Library... builds it again from the folders that hold your "
         "recordings.";
}

}  // namespace nivarel::app
