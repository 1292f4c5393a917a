/*
 * Runs a piece of work on a worker thread while the caller's thread keeps its own event loop
 * turning, and puts up a modal window with a busy bar and Cancel only if the work is still going
 * after a short delay. Cancel, Escape and the close button all end in the dialog's reject, which
 * only raises the stop flag; the loop still waits for the worker to post its quit.
 */
#include "app/reading_window.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

namespace nivarel::app {

CReadingWindow::CReadingWindow(QWidget* parent, const QString& text)
    : QDialog(parent), text_(new QLabel(text, this)), cancel_(new QPushButton("Cancel", this)) {
  setModal(true);
  setWindowTitle("Nivarel");
  // A file's name is shown as it is, never as rich text.
  text_->setTextFormat(Qt::PlainText);
  auto* busy = new QProgressBar(this);
  // A range of 0 to 0 makes Qt show an endless busy bar, since the work reports no steps.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setMinimumWidth(300);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(busy);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool RunReading(QWidget* parent, const QString& text,
                const std::function<void(const std::atomic<bool>& stop)>& work) {
  std::atomic<bool> stop{false};
  bool cancelled = false;
  QEventLoop loop;
  CReadingWindow window(parent, text);
  QObject::connect(&window, &QDialog::rejected, &loop, [&] {
    cancelled = true;
    stop = true;
  });
  // The timer belongs to the window, so when the work ends first the window is destroyed on return
  // and the timer never fires.
  QTimer::singleShot(kReadingWindowDelayMilliseconds, &window, [&window] { window.show(); });
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    work(stop);
    ended = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // The loop also ends when the program quits: the work is stopped then, as by Cancel.
  const bool quitting = !ended;
  stop = true;
  worker.join();
  return !cancelled && !quitting;
}

QString OpeningText(const QString& fileName) {
  return "Opening " + fileName + QChar(0x2026);
}

QString ReadingText(const QString& fileName) {
  return "Reading " + fileName + QChar(0x2026);
}

}  // namespace nivarel::app
