#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <filesystem>

class QLocalSocket;

namespace nivarel::app {

// The folder of this user's session: $XDG_RUNTIME_DIR, else a private folder of the user's in
// the temporary folder (runtime-<user>).
QString SessionFolder();

// Held by the running viewer for its whole life: a lock file named PreventSecondInstance in
// `folder`, and beside it the socket through which a second start hands over its file. A lock
// left by a program that no longer runs is taken over. Connections that send nothing cannot
// wear the socket out: each has a short time to send its file, only a few are kept at once (a
// new one pushes out the oldest), and a server that stopped listening listens again.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(const QString& folder);
  // False when another running viewer holds the lock. The holder listens for handed files.
  bool Acquire();
  // A second start: gives `file` to the running viewer. False when no viewer took it.
  bool HandOver(const std::filesystem::path& file) const;

 signals:
  // A second start handed over this file (an absolute path, its name as the bytes given).
  void fileHanded(const std::filesystem::path& path);

 private:
  void Listen();
  void Receive();
  void Keep(QLocalSocket* socket);
  void ReadFile(QLocalSocket& socket);

  QString socketPath_;
  QLockFile lock_;
  // Connections being read, oldest first; declared before the server, whose connections still
  // report their end to it when the server goes.
  std::deque<QLocalSocket*> open_;
  QLocalServer server_;
  QTimer listening_;  // checks that the server still listens
};

}  // namespace nivarel::app
