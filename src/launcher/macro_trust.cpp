#include "macro_trust.h"

#include <QFileInfo>

namespace launcher {

bool macroAllowedFrom(const QUrl& page, const QString& launcherFolder) {
  if (!page.isLocalFile() || !page.host().isEmpty()) return false;
  // Canonical paths, so that neither ".." nor a symbolic link leads out of the folder.
  QString pagePath = QFileInfo(page.toLocalFile()).canonicalFilePath();
  QString folder = QFileInfo(launcherFolder).canonicalFilePath();
  if (pagePath.isEmpty() || folder.isEmpty()) return false;
  return pagePath == folder || pagePath.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

}  // namespace launcher
