#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

// The environment of a launcher a test starts: the browser without its sandbox (refused as
// root, which is how CI runs) and without a GPU; the single-instance socket, temporary files and
// home below `root`, apart from other tests and from a real launcher.
inline QProcessEnvironment LauncherEnvironment(const QString& root) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  environment.insert("TMPDIR", QDir(root).filePath("tmp"));
  environment.insert("XDG_RUNTIME_DIR", QDir(root).filePath("tmp"));
  environment.insert("HOME", root);
  return environment;
}
