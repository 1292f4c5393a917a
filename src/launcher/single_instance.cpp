#include "single_instance.h"

#include <QLocalSocket>

namespace {
constexpr int kConnectTimeoutMs = 1000;
}

SingleInstance::SingleInstance(const QString& name) : name_(name) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* connection = server_.nextPendingConnection()) {
      connection->deleteLater();
      emit anotherCopyStarted();
    }
  });
}

bool SingleInstance::claim() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (socket.waitForConnected(kConnectTimeoutMs)) {
    socket.disconnectFromServer();
    return false;
  }
  // Nobody answers: a socket left behind by a copy that did not end cleanly is stale.
  QLocalServer::removeServer(name_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(name_);
  return true;
}
