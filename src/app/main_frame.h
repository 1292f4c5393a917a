#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "analysis/analysis_results.h"
#include "app/commands.h"
#include "app/library_actions.h"
#include "app/library_session.h"
#include "app/mdi_client.h"
#include "app/unit_setup_dialog.h"
#include "formats/recording_files.h"
#include "store/night_edit_session.h"
#include "store/patient_file.h"
#include "store/recording_store.h"
#include "store/settings.h"

class QMenu;

namespace nivarel::app {

class COximTrendView;
class COximTableView;

// The main window: menus, toolbar, status bar and the one view of the recording on display.
// It owns the display mode and the two availability flags that decide its command states, and
// the analysis results the views and the event-time report read. Every command is a public
// handler, so the frame can be driven without being shown.
class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(RecordingStore& store, const Settings& settings, const PatientFile& patients,
             QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Display state, read and set by the capture dialog and the file commands.
  int m_nMode = kNoMode;  // 0 none, 1 Trend, 2 Table, 3 Analysis, 4 Review, 5 Nights
  int m_bNoData = 1;      // 1: no recording on display
  int m_bNoIdList = 1;    // 1: no list of downloaded IDs

  AnalysisResults& results() { return results_; }
  // The edits of the night on display.
  NightEditSession& nightEdits() { return nightEdits_; }

  // Mode commands and "Close".
  void ShowTrend();
  void ShowTable();
  void ShowAnalysis();
  void ShowReview();
  // The Nights page: a patient's nights from the library.
  void ShowNights();
  void CloseRecording();

  // Opens a night of the library and shows it in Review; false, with the message shown, when its
  // file cannot be opened.
  bool OpenLibraryNight(const std::filesystem::path& path);
  // Compare on the Nights page: the two selected nights on the Review page, the earlier one
  // becoming the recording on display. False, with the message shown, when one cannot be read.
  bool CompareSelectedNights();

  // File commands.
  void OnSaveData();
  void OnOpenSavedData();
  void OnOpenOtherIdData();
  void OnEventTimeReport();
  // Asks for a PDF file and writes the night report of the recording on display to it.
  void OnExportNightReport();
  // Writes the night report to `path`; a failure is shown. Returns whether it was written.
  bool ExportNightReport(const std::filesystem::path& path);
  void OnFindBluetoothRadio();
  // The library commands: the night on display to a patient, a folder of nights in the
  // background, a patient's report, and the library built again from folders of recordings.
  void OnAddToPatient();
  void OnAddFolder();
  void OnExportPatientReport();
  void OnRebuildLibrary();
  // Adds the recordings under `folders` in the background, in a window of its own.
  void StartAddingFolders(const QString& caption, std::vector<std::filesystem::path> folders,
                          PatientChoice choice);
  // The window of the folder being added (or last added, until it is closed); nullptr when none.
  CAddFolderWindow* addFolderWindow() const { return addFolderWindow_; }
  // Edit and Options commands.
  void OnPatientInfo();
  void OnPatientTitle();
  void OnReportDetails();
  void OnAnalysisSetup();
  void OnUnitSetup();
  void OnAbout();
  // Commands of the active view; nothing without one.
  void OnPageUp();
  void OnPageDown();
  void OnRollStep();
  void OnFilePrint();
  void OnFilePrintPreview();

  // Opens a saved recording (Open Saved Data after its dialog, or a file named at start). The file
  // is read on a thread of its own while the window stays live; a read that takes a while shows
  // its window with Cancel, which leaves everything as it was. False, with the message shown,
  // when the file cannot be opened; nothing changes then. Refused (false, nothing said) while
  // another file is being read.
  bool OpenSavedFile(const std::filesystem::path& path);
  // A file is being read to be shown (Open, or Compare): no other open and no capture starts.
  bool opening() const { return opening_; }
  // Makes a downloaded ID the recording on display ("Open other ID data" after its dialog).
  void OpenOtherId(int id);
  // A file handed over by a second start: opened as Open Saved Data opens it, and the window
  // comes to the front.
  void OpenHandedFile(const std::filesystem::path& path);

  // A download has listed its IDs; none of them is saved yet.
  void MarkDownloaded();
  // The capture's "Done": shows a just downloaded ID in the Trend view.
  void ShowDownloadedId(int id);
  // Before a new capture empties the store: false when the user keeps an unsaved download.
  bool MayDiscardDownload();

  // The page indicator: "Page:<page + 1>/<count>" when count > 0, else "Page:".
  void OnPageInfo(int page, int pageCount);
  QString pageText() const { return pageLabel_->text(); }
  // The status bar's message pane: "Ready", or the word that the night is not in the library.
  QString readyText() const { return readyLabel_->text(); }
  // Which signals of another program's file the recording on display was read from; empty when
  // it had no choice.
  QString signalsText() const { return signalsLabel_->text(); }
  // The Review page's span ("22:14–22:44 of 8 h 12 min") in the status bar and the title.
  void OnSpanInfo(const QString& span);

  // Applies the command states of the current display state (also done whenever a menu opens).
  void UpdateCommandStates();

  QAction* action(CommandId id) const { return actions_.at(id); }
  // The library of nights, for every page and command that reads or adds to it.
  LibrarySession& library() { return library_; }
  QWidget* activeView() const { return client_->view(); }
  CMdiClient* client() const { return client_; }

 signals:
  // "NewDataCapture": the application runs the capture dialog.
  void fileNewRequested();

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  QAction* AddAction(CommandId id, const QString& caption);
  void ShowView(int mode);
  void ShowRecordingView();
  void ShowDownloadedRecording(int id);
  // Before an open replaces the recording on display: false when the user keeps an unsaved
  // downloaded recording.
  bool MayReplaceRecordingOnDisplay();
  // Makes the night read from `path` the one on display, or says why it cannot be.
  bool ShowOpenedNight(const std::filesystem::path& path, std::variant<ReadNight, OpenFault> night,
                       NightEditSession edits);
  // "ID 3  Name Ann — night.dat — Nivarel" while a recording is shown, else "Nivarel".
  void UpdateTitle();
  // The status bar's pane of the signals read, shown only while such a recording is on display.
  void ShowSignalsRead(bool recordingShown);
  // After an open or a save: a word in the status bar when the night's file is not in the library.
  void OfferToAddNight();
  void ShowNightPrompt(const QString& prompt);
  bool AddingFolder() const { return addFolderWindow_ && !addFolderWindow_->finished(); }
  // Repaints the view on display, after a change of what it shows in its header.
  void RedrawView();
  // The night's edits go with it into the .dat file it was saved as.
  void CarryEditsTo(const std::filesystem::path& saved);
  template <typename Command>
  void OnActiveView(Command command);

  RecordingStore& store_;
  const Settings& settings_;
  const PatientFile& patients_;
  AnalysisResults results_;
  CMdiClient* client_;
  QLabel* readyLabel_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QLabel* signalsLabel_ = nullptr;
  std::map<int, QAction*> actions_;
  std::vector<QMenu*> menus_;
  std::filesystem::path shownFile_;  // the file of the recording on display; empty: a download
  int shownDownloadId_ = 0;          // the downloaded ID on display; 0: none
  std::set<int> unsavedDownloads_;   // downloaded IDs that no Save Data has written yet
  UnitSetupCommand unitSetup_;
  NightEditSession nightEdits_;
  LibrarySession library_;
  QPointer<CAddFolderWindow> addFolderWindow_;
  int recordingMode_ = kNoMode;  // the mode the recording on display was last shown in
  bool comparing_ = false;       // the Review page shows two nights side by side
  bool opening_ = false;         // a file is being read to be shown
};

}  // namespace nivarel::app
