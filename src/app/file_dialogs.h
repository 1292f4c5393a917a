#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

class QWidget;

namespace nivarel::app {

// One file type of a file dialog: the text shown and the extension it stands for.
struct FileType {
  QString filter;  // "(*.dat)"
  QString suffix;  // "dat"
};

// The system's open dialog with these file types, the first one chosen; a name typed without an
// extension gets `defaultSuffix`. Nullopt when cancelled.
std::optional<std::filesystem::path> AskOpenFile(QWidget* parent, const QStringList& filters,
                                                 const QString& defaultSuffix);

// The system's folder dialog with `caption`. Nullopt when cancelled.
std::optional<std::filesystem::path> AskFolder(QWidget* parent, const QString& caption);

// The system's save dialog, starting with `proposedName`. A name typed without an extension gets
// the one of the type chosen in the dialog. Choosing an existing file asks whether to replace it
// (through the message sink); "Cancel" there returns to the dialog. Nullopt when cancelled.
std::optional<std::filesystem::path> AskSaveFile(QWidget* parent, const QString& proposedName,
                                                 const std::vector<FileType>& types);

// The question asked before a chosen file is replaced.
QString ReplaceQuestion(const QString& fileName);

// A file system path of a name the dialogs return, and back.
std::filesystem::path ToPath(const QString& name);
QString FromPath(const std::filesystem::path& path);

}  // namespace nivarel::app
