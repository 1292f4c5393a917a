#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// The folder of this user's session: $XDG_RUNTIME_DIR when it is the user's own and private,
// else a private folder of the user's own. Nobody else can put a socket there.
QString sessionFolder();

// Only one launcher runs at a time. The first copy listens on a local socket named after the
// executable in the session folder; a later copy connects to it, which brings the first copy to
// the front. A socket that answers for another user is not a running copy.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // `folder`: where the socket lives, normally sessionFolder().
  SingleInstance(const QString& folder, const QString& name);

  // True when no other copy runs (this copy then answers later ones); otherwise the running
  // copy has been told that another one started.
  bool claim();

 signals:
  void anotherCopyStarted();

 private:
  QString path_;
  QLocalServer server_;
};
