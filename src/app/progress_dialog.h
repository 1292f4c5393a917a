#pragma once

#include <QDialog>
#include <functional>

class QProgressBar;

namespace nivarel::app {

// The window shown while a workbook is written: no caption, a progress bar, nothing to press.
// It stays painted because the work runs on its own thread; being modal, it keeps the user from
// acting on the recording meanwhile.
class CProgress : public QDialog {
  Q_OBJECT

 public:
  explicit CProgress(QWidget* parent = nullptr);

  QProgressBar* m_progress;

  // Closing by key or window button is refused: the work decides when the window goes.
  void reject() override {}
};

// Runs `work` on a thread of its own while the progress window is shown, and returns once the
// work has ended and the window is gone.
void RunWithProgress(QWidget* parent, const std::function<void()>& work);

}  // namespace nivarel::app
