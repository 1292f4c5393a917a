#pragma once

#include <QString>

#include "store/messages.h"
#include "store/string_table.h"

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

// A sink for runs without a user: each text a line on standard error, every question cancelled.
UserMessages& StandardErrorMessages();

// The sink in use: message boxes unless a test installed its own.
UserMessages& Messages();
// Installs a sink (nullptr restores the message boxes); the caller keeps it alive.
void SetMessages(UserMessages* sink);

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon = MessageIcon::kWarning);
bool AskOkCancel(QWidget* parent, const QString& text);

// The viewer's string table: the built-in texts unless start-up installed the strings file's.
const StringTable& Strings();
// Installs a table (nullptr restores the built-in texts); the caller keeps it alive.
void SetStrings(const StringTable* table);

// The text of a message by its number, as the viewer shows it.
QString MessageText(MessageId id);
// The same, followed by why a file could not be written when the message says so.
QString MessageText(const Message& message);
// Any other text by its number, with its built-in text.
QString StringText(int number, std::string_view builtIn);

}  // namespace nivarel::app
