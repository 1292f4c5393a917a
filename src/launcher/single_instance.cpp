#include "single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr int kConnectTimeoutMs = 1000;

bool answersForThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
         peer.uid == ::geteuid();
}
}  // namespace

QString sessionFolder() {
  // Qt makes sure the runtime folder is the user's own and private (0700), else gives none.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return folder;
}

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : path_(QDir(folder).filePath(name)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* connection = server_.nextPendingConnection()) {
      connection->deleteLater();
      emit anotherCopyStarted();
    }
  });
}

bool SingleInstance::claim() {
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (socket.waitForConnected(kConnectTimeoutMs)) {
    const bool running = answersForThisUser(socket);
    socket.disconnectFromServer();
    if (running) return false;
  }
  // Nobody of ours answers: a socket left behind by a copy that did not end cleanly is stale.
  QLocalServer::removeServer(path_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(path_);
  return true;
}
