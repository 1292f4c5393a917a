#include "app/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "app/user_messages.h"

namespace nivarel::app {
namespace {

// The folder the next dialog opens in: where the last one chose a file.
QString& LastFolder() {
  static QString folder = QDir::currentPath();
  return folder;
}

QStringList Filters(const std::vector<FileType>& types) {
  QStringList filters;
  for (const FileType& type : types) filters << type.filter;
  return filters;
}

}  // namespace

std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString FromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString ReplaceQuestion(const QString& fileName) {
  return QString("%1 already exists.\nDo you want to replace it?").arg(fileName);
}

std::optional<std::filesystem::path> AskOpenFile(QWidget* parent, const FileType& type) {
  QFileDialog dialog(parent, QString(), LastFolder(), type.filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(type.suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  LastFolder() = QFileInfo(chosen).absolutePath();
  return ToPath(chosen);
}

std::optional<std::filesystem::path> AskSaveFile(QWidget* parent, const QString& proposedName,
                                                 const std::vector<FileType>& types) {
  QFileDialog dialog(parent, QString(), LastFolder());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(Filters(types));
  // A name typed without an extension gets the one of the file type chosen.
  auto suffixOfChosenType = [&] {
    for (const FileType& type : types) {
      if (type.filter == dialog.selectedNameFilter()) dialog.setDefaultSuffix(type.suffix);
    }
  };
  dialog.setDefaultSuffix(types.front().suffix);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixOfChosenType);
  dialog.selectFile(proposedName);
  while (dialog.exec() == QDialog::Accepted) {
    suffixOfChosenType();
    if (dialog.selectedFiles().isEmpty()) break;
    const QString chosen = dialog.selectedFiles().constFirst();
    const QFileInfo info(chosen);
    if (info.exists() && !AskOkCancel(parent, ReplaceQuestion(info.fileName()))) continue;
    LastFolder() = info.absolutePath();
    return ToPath(chosen);
  }
  return std::nullopt;
}

}  // namespace nivarel::app
