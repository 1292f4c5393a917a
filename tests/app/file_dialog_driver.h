#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <functional>

namespace nivarel::app {

// Answers the next modal file dialog as soon as it is open, as a user would.
inline void OnNextFileDialog(std::function<void(QFileDialog&)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start();
}

// Chooses `path` under the file type `filter` (none: the type the dialog shows) and confirms.
inline void ChooseFile(const std::filesystem::path& path, const QString& filter = {}) {
  OnNextFileDialog([path, filter](QFileDialog& dialog) {
    if (!filter.isEmpty()) dialog.selectNameFilter(filter);
    dialog.selectFile(QString::fromStdString(path.string()));
    static_cast<QDialog&>(dialog).accept();
  });
}

inline void CancelFileDialog() {
  OnNextFileDialog([](QFileDialog& dialog) { dialog.reject(); });
}

}  // namespace nivarel::app
