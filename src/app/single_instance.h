#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace nivarel::app {

// Held by the running viewer for its whole life: a lock file named PreventSecondInstance in
// `folder`. A lock left by a program that no longer runs is taken over.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& folder);
  // False when another running viewer holds the lock.
  bool Acquire();

 private:
  QLockFile lock_;
};

}  // namespace nivarel::app
