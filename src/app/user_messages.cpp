#include "app/user_messages.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace nivarel::app {
namespace {

class MessageBoxes : public UserMessages {
 public:
  void Show(QWidget* parent, const QString& text, MessageIcon icon) override {
    const auto boxIcon =
        icon == MessageIcon::kInformation ? QMessageBox::Information : QMessageBox::Warning;
    QMessageBox box(boxIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
  }

  bool AskOkCancel(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
  }
};

class StandardError : public UserMessages {
 public:
  void Show(QWidget*, const QString& text, MessageIcon) override {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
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

QString StringText(int number, std::string_view builtIn) {
  const std::string_view text = Strings().Text(number, builtIn);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace nivarel::app
