#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "app/user_messages.h"

namespace nivarel::app {

// Records every message instead of showing a box and answers questions from a queue (OK when
// the queue is empty). Installed for its lifetime.
class RecordingMessages : public UserMessages {
 public:
  RecordingMessages() { SetMessages(this); }
  ~RecordingMessages() override { SetMessages(nullptr); }
  RecordingMessages(const RecordingMessages&) = delete;
  RecordingMessages& operator=(const RecordingMessages&) = delete;

  void Show(QWidget*, const QString& text, MessageIcon icon) override {
    shown.push_back(text);
    icons.push_back(icon);
  }

  bool AskOkCancel(QWidget*, const QString& text) override {
    asked.push_back(text);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<QString> shown;
  std::vector<MessageIcon> icons;
  std::vector<QString> asked;
  std::deque<bool> answers;
};

}  // namespace nivarel::app
