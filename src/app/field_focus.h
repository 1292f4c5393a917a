#pragma once

#include <QEvent>
#include <QFocusEvent>

namespace nivarel::app {

// A focus change inside the dialog; not a message box or another window taking the focus.
inline bool LeavesField(const QEvent* event) {
  if (event->type() != QEvent::FocusOut) return false;
  const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace nivarel::app
