#include "app/progress_dialog.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <cstdint>
#include <thread>

namespace nivarel::app {

CProgress::CProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_progress(new QProgressBar(this)) {
  setModal(true);
  // Empty until the work reports its first step (a range of 0 to 0 would be Qt's busy bar).
  m_progress->setRange(0, 1);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);
  m_progress->setMinimumWidth(300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(m_progress);
}

void RunWithProgress(QWidget* parent, const std::function<void(const ProgressReport&)>& work) {
  CProgress progress(parent);
  // A workbook reports every row: only a change of a thousandth reaches the window.
  int shown = -1;
  const ProgressReport report = [&progress, &shown](int done, int total) {
    if (total <= 0) return;
    const int thousandths = static_cast<int>(std::int64_t{done} * 1000 / total);
    if (thousandths == shown) return;
    shown = thousandths;
    QMetaObject::invokeMethod(
        &progress,
        [&progress, done, total] {
          progress.m_progress->setRange(0, total);
          progress.m_progress->setValue(done);
        },
        Qt::QueuedConnection);
  };
  std::thread worker([&] {
    work(report);
    QMetaObject::invokeMethod(&progress, &QDialog::accept, Qt::QueuedConnection);
  });
  progress.exec();
  worker.join();
}

}  // namespace nivarel::app
