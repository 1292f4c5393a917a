#pragma once

#include <QUrl>
#include <string>

namespace launcher {

// A "macro:" link starts programs, so only the CD's own pages may use it: a local page in the
// launcher folder or below it (the error page is shown with the launcher folder as its
// address). Links asked for by any other page do nothing.
bool macroAllowedFrom(const QUrl& page, const std::string& launcherFolder);

}  // namespace launcher
