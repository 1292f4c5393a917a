#pragma once

#include <QDialog>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/night_adding.h"
#include "store/patient_file.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace nivarel::app {

class LibrarySession;

// The library, or nullptr once the user has been told why it cannot be used and how to rebuild
// it.
NightLibrary* OpenLibraryOrSay(QWidget* parent, LibrarySession& session);

// Whose nights are added, or whose report is written: a patient of the library, a new one, or
// (for a folder) the patient each recording names.
class CPatientChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  struct Offers {
    bool namesInRecordings = false;
    bool newPatient = true;
  };
  // `proposedName` (the name the recording carries) selects the patient of that name, or a new
  // patient of that name when the library has none. A recording that names nobody selects no
  // patient of the library: OK waits for a patient chosen or a new one named.
  CPatientChoiceDialog(QWidget* parent, const QString& caption,
                       const std::vector<Patient>& patients, Offers offers,
                       const std::string& proposedName = {});

  PatientChoice choice() const;
  QComboBox* patientBox() const { return patientBox_; }
  QLineEdit* newNameEdit() const { return newName_; }
  QPushButton* okButton() const { return ok_; }

 private:
  void OnPatientChosen();

  QComboBox* patientBox_;
  QLineEdit* newName_;
  QPushButton* ok_ = nullptr;
};

// "Add to Patient...": reads the night in `file` on a thread of its own (a slow read shows the
// reading window, "Reading NAME…", with Cancel), asks whose it is (proposing the name it carries)
// and adds it, saying how it went. Nullopt when it was not read or the user cancelled.
std::optional<AddResult> AddNightToPatient(QWidget* parent, LibrarySession& session,
                                           const std::filesystem::path& file,
                                           const PatientFile& patients);

// The window of a folder being added: the recordings are read on other threads and written by a
// connection of their own, so the window and the viewer stay live. A progress bar, Cancel, and
// at the end the counts and every file not added with its reason.
class CAddFolderWindow : public QDialog {
  Q_OBJECT

 public:
  CAddFolderWindow(QWidget* parent, const QString& caption, std::filesystem::path libraryPath,
                   std::vector<std::filesystem::path> folders, PatientChoice choice,
                   const PatientFile& patients);
  ~CAddFolderWindow() override;

  bool finished() const { return joined_; }
  const AddTally& tally() const { return tally_; }
  // Stops reading new recordings; the ones being read are still added.
  void Cancel();

  QLabel* statusLabel() const { return status_; }
  QProgressBar* progressBar() const { return bar_; }
  QPlainTextEdit* reasonsView() const { return reasons_; }
  QPushButton* button() const { return button_; }

 signals:
  // The batch has ended, cancelled or not; the library may have changed.
  void done();

 protected:
  // Escape and the window's close button cancel while the batch runs.
  void reject() override;

 private:
  void Poll();
  void ShowOutcome();

  QLabel* status_;
  QProgressBar* bar_;
  QPlainTextEdit* reasons_;
  QPushButton* button_;
  QTimer* poll_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> workDone_{false};
  std::atomic<std::size_t> total_{0};
  std::atomic<std::size_t> handled_{0};
  AddTally tally_;         // the worker's until workDone_
  std::string openError_;  // the worker's until workDone_
  bool joined_ = false;
  std::thread worker_;
};

// The sentence that ends an added folder: how many recordings, and how each went.
QString AddTallyText(const AddTally& tally);

// "Export Patient Report...": a patient, then a PDF file. True when it was written.
bool ExportPatientReport(QWidget* parent, LibrarySession& session);

// Asks for the folders the library is rebuilt from: a list the user fills with "Add Folder...".
class CRebuildDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CRebuildDialog(QWidget* parent);
  void AddFolder(const std::filesystem::path& folder);
  const std::vector<std::filesystem::path>& folders() const { return folders_; }
  QPlainTextEdit* folderList() const { return list_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QPlainTextEdit* list_;
  QPushButton* add_;
  QPushButton* ok_;
  std::vector<std::filesystem::path> folders_;
};

// Sets the library file aside so a new one is built; false (the user told) when it could not be.
bool SetLibraryAsideOrSay(QWidget* parent, LibrarySession& session);

}  // namespace nivarel::app
