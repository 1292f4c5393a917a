#include "app/single_instance.h"

#include <QDir>

namespace nivarel::app {

SingleInstance::SingleInstance(const QString& folder)
    : lock_(QDir(folder).filePath("PreventSecondInstance")) {
  // The viewer runs for hours: its lock never turns stale by age, only when its owner is gone.
  lock_.setStaleLockTime(0);
}

bool SingleInstance::Acquire() {
  return lock_.tryLock(0);
}

}  // namespace nivarel::app
