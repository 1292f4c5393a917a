#pragma once

#include <cstdio>

#include "app/user_messages.h"

namespace nivarel::bench {

// Message boxes would wait for a user: the texts go to standard output instead.
class PrintedMessages final : public app::UserMessages {
 public:
  void Show(QWidget*, const QString& text, app::MessageIcon) override {
    std::printf("message: %s\n", text.toUtf8().constData());
  }
  bool AskOkCancel(QWidget*, const QString&) override { return true; }
};

}  // namespace nivarel::bench
