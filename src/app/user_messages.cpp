#include "app/user_messages.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "store/visible_text.h"

namespace nivarel::app {
namespace {

// A message may quote a file's line or a device's name: it is shown as plain text (Qt would take
// text that looks like HTML for rich text, with pictures and links), its hidden characters
// shown.
QString ShownText(const QString& text) {
  return QString::fromStdString(VisibleText(text.toStdString(), LineBreaks::kKept));
}

void ShowPlainText(QMessageBox& box, const QString& text) {
  box.setTextFormat(Qt::PlainText);
  box.setText(ShownText(text));
}

class MessageBoxes : public UserMessages {
 public:
  void Show(QWidget* parent, const QString& text, MessageIcon icon) override {
    const auto boxIcon =
        icon == MessageIcon::kInformation ? QMessageBox::Information : QMessageBox::Warning;
    QMessageBox box(boxIcon, QGuiApplication::applicationDisplayName(), {}, QMessageBox::Ok,
                    parent);
    ShowPlainText(box, text);
    box.exec();
  }

  bool AskOkCancel(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), {},
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    ShowPlainText(box, text);
    return box.exec() == QMessageBox::Ok;
  }
};

class StandardError : public UserMessages {
 public:
  void Show(QWidget*, const QString& text, MessageIcon) override {
    std::fprintf(stderr, "%s\n", ShownText(text).toUtf8().constData());
  }
  bool AskOkCancel(QWidget* parent, const QString& text) override {
    Show(parent, text, MessageIcon::kWarning);
    return false;
  }
};

MessageBoxes g_messageBoxes;
StandardError g_standardError;
UserMessages* g_sink = &g_messageBoxes;
const StringTable g_builtInStrings;
const StringTable* g_strings = &g_builtInStrings;

}  // namespace

UserMessages& StandardErrorMessages() {
  return g_standardError;
}

UserMessages& Messages() {
  return *g_sink;
}

void SetMessages(UserMessages* sink) {
  g_sink = sink ? sink : &g_messageBoxes;
}

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
  Messages().Show(parent, text, icon);
}

bool AskOkCancel(QWidget* parent, const QString& text) {
  return Messages().AskOkCancel(parent, text);
}

const StringTable& Strings() {
  return *g_strings;
}

void SetStrings(const StringTable* table) {
  g_strings = table ? table : &g_builtInStrings;
}

QString MessageText(MessageId id) {
  return StringText(static_cast<int>(id), DefaultMessageText(id));
}

QString MessageText(const Message& message) {
  const std::string_view text = Strings().Text(message.id);
  return QString::fromStdString(WithReason(text, message.reason));
}

QString StringText(int number, std::string_view builtIn) {
  const std::string_view text = Strings().Text(number, builtIn);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace nivarel::app
