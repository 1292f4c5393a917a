/*
 * Every edit follows one path: copy the session's current NightEdits, apply one change to the
 * copy, and hand it to ChangeEdits, which saves it through the session and then calls EditsChanged
 * to rebuild the model, the event list and the edits list. The edits list shows lights off, lights
 * on and then each excluded stretch, and RemoveEdit maps a row back to an edit by that same order,
 * so the two must change together. Undo and redo go through the session and refresh in the same
 * way.
 */
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/review_view.h"
#include "app/user_messages.h"
#include "store/visible_text.h"

// The Review page's edits of the night: lights off and on, excluded stretches, their list, undo.
namespace nivarel::app {
namespace {

QString EditText(const std::string& text) {
  const std::string visible = VisibleText(text);
  return QString::fromUtf8(visible.data(), static_cast<qsizetype>(visible.size()));
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Cells are read-only; edits are made through the commands, not by typing into the list.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

}  // namespace

bool AskToReplaceEdits(QWidget* parent, const std::string& refusal) {
  return AskOkCancel(parent, EditText(refusal) + "\nReplace it with the edits of this night?");
}

void CReviewView::SetNightEdits(NightEditSession& session) {
  session_ = &session;
  EditsChanged();
}

void CReviewView::BuildEditsList() {
  auto* dock = new QDockWidget("Edits", this);
  dock->setObjectName("Edits");
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  auto* panel = new QWidget(dock);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(2, 2, 2, 2);
  reasonBox_ = new QComboBox(panel);
  reasonBox_->setEditable(true);
  for (const std::string_view reason : kExclusionReasons) {
    reasonBox_->addItem(QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
  }
  reasonBox_->setToolTip("Reason given to the next stretch excluded (any text)");
  auto* reasonLabel = new QLabel("Reason:", panel);
  column->addWidget(reasonLabel);
  column->addWidget(reasonBox_);
  editsList_ = new QTableWidget(panel);
  editsList_->setColumnCount(4);
  editsList_->setHorizontalHeaderLabels({"Start", "End", "Duration", "Reason"});
  editsList_->verticalHeader()->hide();
  editsList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  editsList_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The filter lets Delete in the list remove the chosen edit (see eventFilter).
  editsList_->installEventFilter(this);
  column->addWidget(editsList_, 1);
  auto* remove = new QPushButton("Remove", panel);
  remove->setToolTip("Removes the chosen edit (Delete)");
  // currentRow is -1 when nothing is chosen, and RemoveEdit then changes nothing.
  connect(remove, &QPushButton::clicked, this, [this] { RemoveEdit(editsList_->currentRow()); });
  column->addWidget(remove);
  connect(editsList_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
    // Column 0 holds the edit's start second under UserRole, the mark's own second for a lights
    // row, so a double click centres the plots on it.
    const int second = editsList_->item(row, 0)->data(Qt::UserRole).toInt();
    CentreOn(second);
  });
  dock->setWidget(panel);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  FillEditsList();
}

// Lights off and on first, then each excluded stretch in the order it was made.
void CReviewView::FillEditsList() {
  const NightEdits& e = session_->edits();
  const views::ReviewClock& clock = model_->night().clock;
  const auto at = [&](int second) {
    return QString::fromStdString(views::ClockText(clock, second));
  };
  editsList_->setRowCount(0);
  const auto addRow = [&](int second, const QString& end, const QString& duration,
                          const QString& what) {
    const int row = editsList_->rowCount();
    editsList_->insertRow(row);
    QTableWidgetItem* start = Cell(at(second));
    start->setData(Qt::UserRole, second);
    editsList_->setItem(row, 0, start);
    editsList_->setItem(row, 1, Cell(end));
    editsList_->setItem(row, 2, Cell(duration));
    editsList_->setItem(row, 3, Cell(what));
  };
  if (e.lightsOff) addRow(e.lightsOff->second, "", "", "Lights off");
  if (e.lightsOn) addRow(e.lightsOn->second, "", "", "Lights on");
  for (const ExcludedStretch& s : e.excluded) {
    addRow(s.start, at(s.end), QString::fromStdString(views::DurationText(s.end - s.start)),
           EditText(s.reason));
  }
  editsList_->resizeColumnsToContents();
}

void CReviewView::ChangeEdits(const NightEdits& next) {
  // A save that would replace something already saved waits for the user; on agreement the same
  // edits are saved again with the replace flag set.
  SidecarSave saved = session_->Change(next);
  if (saved.outcome == SidecarSaveOutcome::kWouldReplace) {
    if (AskToReplaceEdits(this, saved.message)) {
      saved = session_->Change(next, true);
    } else {
      // When the user declines, the edits go to KeepInMemory instead and the outcome counts as
      // saved, so no message follows and the view still moves to the new edits.
      session_->KeepInMemory(next);
      saved = {};
      saved.outcome = SidecarSaveOutcome::kSaved;
    }
  }
  // Only a failure is reported here; the view is refreshed whatever the outcome.
  if (saved.outcome == SidecarSaveOutcome::kFailed) ShowMessage(this, EditText(saved.message));
  EditsChanged();
}

// Every figure, event and list follows the edits; the window stays where it is.
void CReviewView::EditsChanged() {
  const std::span<const SampleRecord> samples(store_.g_Samples.data(),
                                              static_cast<std::size_t>(store_.g_nSampleCount));
  model_->ReplaceNight(views::PrepareReviewNight(samples, views::ReviewTitle(store_, fileName_),
                                                 session_->edits(), store_.motion));
  model_->ClearSelection();
  // Held while both lists are refilled, so the event list's currentCellChanged handler ignores the
  // rows set here and selects no event.
  syncing_ = true;
  FillEventList();
  FillEditsList();
  syncing_ = false;
  Moved();
}

bool CReviewView::SetLightsOffAt(int second) {
  NightEdits next = session_->edits();
  if (!SetLightsOff(next, second, StampNow())) return false;
  ChangeEdits(next);
  return true;
}

bool CReviewView::SetLightsOnAt(int second) {
  NightEdits next = session_->edits();
  if (!SetLightsOn(next, second, StampNow())) return false;
  ChangeEdits(next);
  return true;
}

bool CReviewView::ExcludeSelection() {
  const std::optional<SecondSpan> s = model_->selection();
  NightEdits next = session_->edits();
  if (!s || !ExcludeStretch(next, s->begin, s->end, reasonBox_->currentText().toStdString(),
                            StampNow())) {
    return false;
  }
  ChangeEdits(next);
  return true;
}

bool CReviewView::IncludeAgain(std::optional<int> second) {
  NightEdits next = session_->edits();
  if (const std::optional<SecondSpan> s = model_->selection()) {
    // Qualified to reach the free function, since the member of the same name would otherwise be
    // found. A selection takes precedence; without one, the exclusion holding the given second is
    // removed whole.
    if (!nivarel::IncludeAgain(next, s->begin, s->end)) return false;
  } else if (const auto index = second ? ExclusionAt(next, *second) : std::nullopt) {
    RemoveExclusion(next, *index);
  } else {
    return false;
  }
  ChangeEdits(next);
  return true;
}

bool CReviewView::RemoveEdit(int row) {
  NightEdits next = session_->edits();
  int first = 0;
  // Rows are numbered in the order FillEditsList adds them: each lights mark that is set takes the
  // next row, then the exclusions follow. For example, with lights on set, lights off not, and two
  // exclusions, row 2 skips lights off, compares 0 with lights on and moves first to 1, then
  // removes exclusion 2 − 1 = 1.
  for (auto* mark : {&next.lightsOff, &next.lightsOn}) {
    if (!*mark) continue;
    if (row == first++) {
      mark->reset();
      ChangeEdits(next);
      return true;
    }
  }
  // A row of -1, as currentRow gives with nothing chosen, is below first and changes nothing.
  if (row < first || !RemoveExclusion(next, static_cast<std::size_t>(row - first))) return false;
  ChangeEdits(next);
  return true;
}

void CReviewView::Undo() {
  if (!session_->CanUndo()) return;
  const SidecarSave saved = session_->Undo();
  if (saved.outcome != SidecarSaveOutcome::kSaved) ShowMessage(this, EditText(saved.message));
  EditsChanged();
}

void CReviewView::Redo() {
  if (!session_->CanRedo()) return;
  const SidecarSave saved = session_->Redo();
  if (saved.outcome != SidecarSaveOutcome::kSaved) ShowMessage(this, EditText(saved.message));
  EditsChanged();
}

void CReviewView::ShowEditMenu(QPoint globalAt, std::optional<int> second) {
  QMenu menu(this);
  const bool selected = model_->selection().has_value();
  QAction* lightsOff = menu.addAction("Set lights off here\t[");
  QAction* lightsOn = menu.addAction("Set lights on here\t]");
  // The lights commands need a second under the pointer, so the dereferences of second below are
  // reached only when it holds one.
  lightsOff->setEnabled(second.has_value());
  lightsOn->setEnabled(second.has_value());
  menu.addSeparator();
  QAction* exclude = menu.addAction("Exclude from analysis\tX");
  exclude->setEnabled(selected);
  QAction* include = menu.addAction("Include again\tI");
  // Include again is offered with a selection, or when the pointer's second lies in an excluded
  // stretch.
  include->setEnabled(selected || (second && ExclusionAt(session_->edits(), *second)));
  menu.addSeparator();
  QAction* undo = menu.addAction("Undo\tCtrl+Z");
  undo->setEnabled(session_->CanUndo());
  QAction* redo = menu.addAction("Redo\tCtrl+Shift+Z");
  redo->setEnabled(session_->CanRedo());
  QAction* chosen = menu.exec(globalAt);
  if (chosen == lightsOff) SetLightsOffAt(*second);
  if (chosen == lightsOn) SetLightsOnAt(*second);
  if (chosen == exclude) ExcludeSelection();
  if (chosen == include) IncludeAgain(second);
  if (chosen == undo) Undo();
  if (chosen == redo) Redo();
}

}  // namespace nivarel::app
