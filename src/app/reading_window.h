#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace nivarel::app {

// The window of a file being read: what is read ("Opening night.csv…"), a busy bar and Cancel.
// Escape and the window's close button cancel too.
class CReadingWindow : public QDialog {
  Q_OBJECT

 public:
  CReadingWindow(QWidget* parent, const QString& text);

  QLabel* textLabel() const { return text_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QLabel* text_;
  QPushButton* cancel_;
};

// How long a read may take before its window comes up: quick reads show none.
inline constexpr int kReadingWindowDelayMilliseconds = 300;

// Runs `work` on a thread of its own while this thread's event loop keeps turning, so every
// window stays painted and answers; once the work has taken kReadingWindowDelayMilliseconds a
// modal reading window with `text` and Cancel comes up. Returns once the work has ended: true
// when it ran to its end, false when the user cancelled or the program is quitting (then `work`
// was told to stop through its flag and whatever it made is to be thrown away).
// `work` must not throw.
bool RunReading(QWidget* parent, const QString& text,
                const std::function<void(const std::atomic<bool>& stop)>& work);

// RunReading for work that makes a result: nullopt when cancelled.
template <typename Result, typename Work>
std::optional<Result> ReadWhileResponsive(QWidget* parent, const QString& text, Work work) {
  std::optional<Result> result;
  const bool ended =
      RunReading(parent, text, [&](const std::atomic<bool>& stop) { result.emplace(work(stop)); });
  if (!ended) return std::nullopt;
  return result;
}

// "Opening NAME…".
QString OpeningText(const QString& fileName);

// "Reading NAME…", for a file read for something other than showing it.
QString ReadingText(const QString& fileName);

}  // namespace nivarel::app
