#pragma once

#include <QDialog>
#include <functional>

#include "store/progress.h"

class QProgressBar;

namespace nivarel::app {

// The window shown while a workbook or the night report is written: no caption, a progress bar
// that fills as the work reports its steps, nothing to press.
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
// work has ended and the window is gone. What `work` reports to the ProgressReport it is given
// moves the bar.
void RunWithProgress(QWidget* parent, const std::function<void(const ProgressReport&)>& work);

}  // namespace nivarel::app
