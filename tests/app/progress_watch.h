#pragma once

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <vector>

#include "app/progress_dialog.h"

namespace nivarel::test {

// Every progress window that shows: its bar when it appears, and its value and range at every move.
class ProgressWatch final : public QObject {
 public:
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }

  struct Bar {
    int value, minimum, maximum;
    bool operator==(const Bar&) const = default;
  };
  std::vector<Bar> atShow;
  std::vector<Bar> moves;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<app::CProgress*>(watched);
    if (window && event->type() == QEvent::Show) {
      QProgressBar* bar = window->m_progress;
      atShow.push_back({bar->value(), bar->minimum(), bar->maximum()});
      connect(bar, &QProgressBar::valueChanged, this, [this, bar](int value) {
        moves.push_back({value, bar->minimum(), bar->maximum()});
      });
    }
    return false;
  }
};

}  // namespace nivarel::test
