#include "app/single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace nivarel::app {
namespace {

// A path ends at a NUL, which no file name holds; anything longer than a path is no path.
constexpr char kEnd = '\0';
constexpr qsizetype kMostBytes = 64 * 1024;
constexpr int kWaitMilliseconds = 2000;
// A second start sends its file at once; a connection silent for longer is dropped.
constexpr int kRequestDeadlineMilliseconds = 2000;
// Far more than starts at one moment, far fewer than the descriptors a process may hold.
constexpr std::size_t kMostOpenConnections = 32;
constexpr int kListenCheckMilliseconds = 1000;

// Only this user's programs may hand files to this user's viewer.
bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
         peer.uid == ::geteuid();
}

}  // namespace

QString SessionFolder() {
  // Qt checks that the folder is the user's own and private, and makes the fallback so.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return folder;
}

SingleInstance::SingleInstance(const QString& folder)
    : socketPath_(QDir(folder).filePath("PreventSecondInstance.socket")),
      lock_(QDir(folder).filePath("PreventSecondInstance")) {
  // The viewer runs for hours: its lock never turns stale by age, only when its owner is gone.
  lock_.setStaleLockTime(0);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Receive);
  // Qt closes a server for good when an accept fails (out of descriptors, say).
  listening_.setInterval(kListenCheckMilliseconds);
  connect(&listening_, &QTimer::timeout, this, [this] {
    if (!server_.isListening()) Listen();
  });
}

bool SingleInstance::Acquire() {
  QDir().mkpath(QFileInfo(lock_.fileName()).path());
  if (!lock_.tryLock(0)) return false;
  Listen();
  listening_.start();
  return true;
}

void SingleInstance::Listen() {
  // Holding the lock, any socket there is a crashed viewer's or this one's own.
  QLocalServer::removeServer(socketPath_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(socketPath_);
}

void SingleInstance::Receive() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(*socket)) {
      socket->abort();
      continue;
    }
    Keep(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFile(*socket); });
    ReadFile(*socket);
  }
}

void SingleInstance::Keep(QLocalSocket* socket) {
  connect(socket, &QObject::destroyed, this, [this, socket] { std::erase(open_, socket); });
  QTimer::singleShot(kRequestDeadlineMilliseconds, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  open_.push_back(socket);
  if (open_.size() <= kMostOpenConnections) return;
  QLocalSocket* oldest = open_.front();
  open_.pop_front();
  oldest->abort();
  oldest->deleteLater();
}

void SingleInstance::ReadFile(QLocalSocket& socket) {
  if (socket.bytesAvailable() > kMostBytes) return socket.abort();
  const QByteArray received = socket.peek(kMostBytes);
  const qsizetype end = received.indexOf(kEnd);
  if (end < 0) return;
  socket.readAll();
  socket.disconnectFromServer();
  emit fileHanded(std::filesystem::path(received.left(end).toStdString()));
}

bool SingleInstance::HandOver(const std::filesystem::path& file) const {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kWaitMilliseconds)) return false;
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(file, error).string();
  socket.write(QByteArray(absolute.data(), static_cast<qsizetype>(absolute.size())) + kEnd);
  const bool sent = socket.waitForBytesWritten(kWaitMilliseconds);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) {
    socket.waitForDisconnected(kWaitMilliseconds);
  }
  return sent;
}

}  // namespace nivarel::app
