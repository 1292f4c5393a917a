#pragma once

#include <QString>

#include "store/messages.h"

class QWidget;

namespace nivarel::app {

enum class MessageIcon { kWarning, kInformation };

// Every message box of the viewer goes through one sink, so that tests can record the texts
// and answer the questions instead of waiting on a modal box.
class UserMessages {
 public:
  virtual ~UserMessages() = default;
  // One OK button, the application's name as caption.
  virtual void Show(QWidget* parent, const QString& text, MessageIcon icon) = 0;
  // OK and Cancel: true for OK.
  virtual bool AskOkCancel(QWidget* parent, const QString& text) = 0;
};

// The sink in use: message boxes unless a test installed its own.
UserMessages& Messages();
// Installs a sink (nullptr restores the message boxes); the caller keeps it alive.
void SetMessages(UserMessages* sink);

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon = MessageIcon::kWarning);
bool AskOkCancel(QWidget* parent, const QString& text);

// The text of a message by its number, as the viewer shows it.
QString MessageText(MessageId id);

}  // namespace nivarel::app
