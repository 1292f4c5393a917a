#include "app/user_messages.h"

#include <QGuiApplication>
#include <QMessageBox>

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

MessageBoxes g_messageBoxes;
UserMessages* g_sink = &g_messageBoxes;

}  // namespace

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

QString MessageText(MessageId id) {
  const std::string_view text = DefaultMessageText(id);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace nivarel::app
