#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// Only one launcher runs at a time. The first copy listens on a local socket named after the
// executable; a later copy connects to it, which brings the first copy to the front.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(const QString& name);

  // True when no other copy runs (this copy then answers later ones); otherwise the running
  // copy has been told that another one started.
  bool claim();

 signals:
  void anotherCopyStarted();

 private:
  QString name_;
  QLocalServer server_;
};
