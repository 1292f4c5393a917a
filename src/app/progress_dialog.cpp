#include "app/progress_dialog.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <thread>

namespace nivarel::app {

CProgress::CProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_progress(new QProgressBar(this)) {
  setModal(true);
  // The writers report no steps: the bar shows that work goes on.
  m_progress->setRange(0, 0);
  m_progress->setTextVisible(false);
  m_progress->setMinimumWidth(300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(m_progress);
}

void RunWithProgress(QWidget* parent, const std::function<void()>& work) {
  CProgress progress(parent);
  std::thread worker([&] {
    work();
    QMetaObject::invokeMethod(&progress, &QDialog::accept, Qt::QueuedConnection);
  });
  progress.exec();
  worker.join();
}

}  // namespace nivarel::app
