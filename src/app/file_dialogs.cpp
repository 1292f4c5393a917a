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

// The entry of `folder` that Qt shows as `shown`; empty when there is none.
std::filesystem::path EntryShownAs(const std::filesystem::path& folder, const QString& shown) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    if (QFile::decodeName(QByteArray::fromStdString(name)) == shown) return name;
  }
  return {};
}

}  // namespace

std::filesystem::path ToPath(const QString& name) {
  std::filesystem::path path(QFile::encodeName(name).toStdString());
  // A name whose bytes are not UTF-8 reaches Qt with U+FFFD in their place, which does not
  // encode back: such a part is found again among its folder's entries.
  std::error_code error;
  if (!name.contains(QChar::ReplacementCharacter) || std::filesystem::exists(path, error)) {
    return path;
  }
  std::filesystem::path found = name.startsWith('/') ? "/" : "";
  for (const QString& part : name.split('/', Qt::SkipEmptyParts)) {
    const std::filesystem::path entry =
        part.contains(QChar::ReplacementCharacter)
            ? EntryShownAs(found, part)
            : std::filesystem::path(QFile::encodeName(part).toStdString());
    if (entry.empty()) return path;
    found /= entry;
  }
  return found;
}

QString FromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString ReplaceQuestion(const QString& fileName) {
  return QString("%1 already exists.\nDo you want to replace it?").arg(fileName);
}

std::optional<std::filesystem::path> AskOpenFile(QWidget* parent, const QStringList& filters,
                                                 const QString& defaultSuffix) {
  QFileDialog dialog(parent, QString(), LastFolder());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  LastFolder() = QFileInfo(chosen).absolutePath();
  return ToPath(chosen);
}

std::optional<std::filesystem::path> AskFolder(QWidget* parent, const QString& caption) {
  QFileDialog dialog(parent, caption, LastFolder());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  LastFolder() = chosen;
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
