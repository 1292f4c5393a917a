#pragma once

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QString>
#include <QThread>

// Waits until a file exists (a marker left by a script the launcher started) or the time is up.
inline bool fileAppears(const QString& path, int withinMs) {
  QDeadlineTimer deadline(withinMs);
  while (!QFileInfo::exists(path)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}
