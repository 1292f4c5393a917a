#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace nivarel::app {

// Acts on the modal dialog of type T once its loop runs. Message boxes never come up here (the
// tests record messages), so acting inside the timer's slot is safe.
template <typename T>
void WhenShown(std::function<void(T&)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start(5);
}

template <typename T = QLineEdit>
T& Control(QWidget& dialog, const char* name) {
  T* control = dialog.findChild<T*>(name);
  if (!control) throw std::runtime_error(std::string("no control ") + name);
  return *control;
}

// The user clicks the button with this caption.
inline void ClickButton(QWidget& dialog, const QString& caption) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == caption) return button->click();
  }
  throw std::runtime_error("no button " + caption.toStdString());
}

// The user tabs away from a field.
inline void Leave(QWidget& field) {
  QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&field, &event);
}

}  // namespace nivarel::app
