/*
 * Builds the Nights page: a patient picker, a sortable table of that patient's nights over
 * NightsTableModel, a chart of one figure across those nights, and a Compare button. Reload reads
 * the patients from the library and returns to the patient shown before if that patient is still
 * there. Showing a patient loads their nights into the chart in library order and into the model,
 * which is then sorted again by the header's current sort. The selection and the reading flag set
 * by ShowReading decide whether Compare can be pressed. Enter, double-click and Ctrl+C are routed
 * from the table back to the page.
 */
#include "app/nights_view.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "views/night_chart.h"

namespace nivarel::app {
namespace {

QString TextOf(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The table of nights: Ctrl+C copies whole selected rows, not the one current cell; Enter opens
// the current night, as a double-click does.
class NightsTable : public QTableView {
 public:
  // The page is this table's parent, so the reference lasts as long as the table.
  NightsTable(CNightsView& page, QWidget* parent) : QTableView(parent), page_(page) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      page_.CopySelectedRows();
      event->accept();
      return;
    }
    // Both Return and the keypad's Enter open the current night; an invalid current index opens
    // nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      page_.OpenNightAt(currentIndex());
      event->accept();
      return;
    }
    QTableView::keyPressEvent(event);
  }

 private:
  CNightsView& page_;
};

}  // namespace

CNightChartWidget::CNightChartWidget(QWidget* parent) : QWidget(parent) {
  // paintEvent fills its whole rect with white itself, so Qt need not clear the background first.
  setMinimumHeight(180);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CNightChartWidget::SetNights(std::vector<views::NightRow> nights) {
  nights_ = std::move(nights);
  update();
}

void CNightChartWidget::SetChart(int index) {
  // The index is clamped into NightCharts(), so an index out of range picks the first or the last
  // chart.
  chart_ = std::clamp(index, 0, static_cast<int>(views::NightCharts().size()) - 1);
  update();
}

void CNightChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  QtCanvas canvas(painter, fonts_);
  // The chart is drawn inside a small margin of the white widget.
  views::DrawNightChart(canvas, {8, 6, width() - 8, height() - 4},
                        views::NightCharts()[static_cast<std::size_t>(chart_)], nights_);
}

CNightsView::CNightsView(LibrarySession& library, QWidget* parent)
    : QWidget(parent),
      library_(library),
      patients_(new QComboBox(this)),
      problem_(new QLabel(this)),
      model_(new NightsTableModel(this)),
      chartPicker_(new QComboBox(this)),
      chart_(new CNightChartWidget(this)),
      compare_(new QPushButton("&Compare", this)) {
  setAutoFillBackground(true);
  // The table receives the page itself, so its key handling can call CopySelectedRows and
  // OpenNightAt.
  auto* table = new NightsTable(*this, this);
  table_ = table;
  table_->setModel(model_);
  table_->setSortingEnabled(true);
  // Sorting starts on the first column, ascending. ShowNightsOfPicked applies the header's
  // indicator again after each reload, so a column the user picks is kept.
  table_->sortByColumn(0, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  // Columns fit their header and the first rows: measuring a thousand rows costs more than a paint.
  table_->horizontalHeader()->setResizeContentsPrecision(50);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  problem_->setTextFormat(Qt::PlainText);
  problem_->setWordWrap(true);
  problem_->hide();
  patients_->setMinimumContentsLength(24);
  for (const views::NightChart& chart : views::NightCharts()) {
    chartPicker_->addItem(TextOf(std::string(chart.title)));
  }
  // Compare starts disabled, and SelectionChanged enables it.
  compare_->setEnabled(false);
  compare_->setToolTip("The two selected nights one above the other on the Review page");

  auto* top = new QHBoxLayout;
  auto* patientLabel = new QLabel("&Patient:", this);
  patientLabel->setBuddy(patients_);
  top->addWidget(patientLabel);
  top->addWidget(patients_);
  top->addStretch(1);
  top->addWidget(compare_);
  auto* chartRow = new QHBoxLayout;
  auto* chartLabel = new QLabel("C&hart:", this);
  chartLabel->setBuddy(chartPicker_);
  chartRow->addWidget(chartLabel);
  chartRow->addWidget(chartPicker_);
  chartRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(problem_);
  layout->addWidget(table_, 3);
  layout->addLayout(chartRow);
  layout->addWidget(chart_, 2);

  // Tab goes through the page as it reads: patient, Compare, table, chart; in the table it leaves
  // for the next control, since whole rows are chosen there, not cells.
  table_->setTabKeyNavigation(false);
  setTabOrder(patients_, compare_);
  setTabOrder(compare_, table_);
  setTabOrder(table_, chartPicker_);

  // The chart list is filled before these connections, so adding its items calls no SetChart. The
  // Reload call at the end fills the patients and their nights.
  connect(patients_, &QComboBox::currentIndexChanged, this, &CNightsView::ShowNightsOfPicked);
  connect(chartPicker_, &QComboBox::currentIndexChanged, chart_, &CNightChartWidget::SetChart);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CNightsView::SelectionChanged);
  connect(table_, &QAbstractItemView::doubleClicked, this, &CNightsView::OpenNightAt);
  connect(compare_, &QPushButton::clicked, this, &CNightsView::compareRequested);
  // Any change the library session reports rebuilds the page through Reload.
  connect(&library_, &LibrarySession::changed, this, &CNightsView::Reload);
  Reload();
}

// Looking at the page makes no library: without one the page says how to begin it.
NightLibrary* CNightsView::OpenExisting(std::string& error) const {
  // A failed existence check counts as having no library. It leaves error empty, so Reload shows
  // how to begin rather than an error.
  std::error_code noFile;
  if (!std::filesystem::exists(library_.path(), noFile)) return nullptr;
  return library_.Open(error);
}

void CNightsView::Reload() {
  // The patient shown before is remembered so the picker can return to them once it is refilled.
  const auto shown = patientId();
  std::string error;
  NightLibrary* library = OpenExisting(error);
  const std::vector<Patient> patients = library ? library->Patients() : std::vector<Patient>();
  // A library that cannot be read says why; one without patients (none yet, or a rebuild that
  // found no recordings) says how to begin it.
  QString problem;
  if (!error.empty()) {
    problem = TextOf(error) + ' ' + RebuildLibraryHint();
  } else if (patients.empty()) {
    problem = QString(
        "No nights in the library yet: File \u25b8 Add to Patient... or Add Folder to "
        "Library... adds them.");
  }
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  // The picker's signals stay blocked while it is cleared and refilled, so ShowNightsOfPicked runs
  // once, by the call below, rather than on each change.
  const QSignalBlocker quiet(patients_);
  patients_->clear();
  // Patients of one name are told apart by their number, as the patient dialogs show it.
  std::unordered_map<std::string, int> patientsNamed;
  // Counting names first lets two patients who share a name show their ids. For example, two
  // patients named X appear as "X (patient 3)" and "X (patient 7)".
  for (const Patient& patient : patients) ++patientsNamed[patient.name];
  for (const Patient& patient : patients) {
    const QString name = TextOf(patient.name);
    patients_->addItem(patientsNamed[patient.name] > 1
                           ? QString("%1 (patient %2)").arg(name).arg(patient.id)
                           : name,
                       QVariant::fromValue<qint64>(patient.id));
  }
  const int index = shown ? patients_->findData(QVariant::fromValue<qint64>(*shown)) : -1;
  // Falls back to the first patient when the earlier one is gone, or to no selection when there
  // are no patients.
  patients_->setCurrentIndex(index >= 0 ? index : (patients_->count() > 0 ? 0 : -1));
  ShowNightsOfPicked();
}

bool CNightsView::ShowPatient(std::int64_t patientId) {
  const int index = patients_->findData(QVariant::fromValue<qint64>(patientId));
  if (index < 0) return false;
  // Through the connected signal, a changed index runs ShowNightsOfPicked; picking the patient
  // already shown emits nothing and reloads nothing.
  patients_->setCurrentIndex(index);
  return true;
}

std::optional<std::int64_t> CNightsView::patientId() const {
  if (patients_->currentIndex() < 0) return std::nullopt;
  return patients_->currentData().value<qint64>();
}

QString CNightsView::problem() const {
  return problem_->isHidden() ? QString() : problem_->text();
}

void CNightsView::ShowNightsOfPicked() {
  std::vector<NightEntry> entries;
  std::string error;
  NightLibrary* library = OpenExisting(error);
  // With no library or no patient picked, the table and the chart are both emptied.
  if (const auto patient = patientId(); patient && library) {
    for (const LibraryNight& night : library->Nights(*patient)) {
      entries.push_back(EntryOfNight(night));
    }
  }
  // The library gives the nights by start: the chart's order.
  std::vector<views::NightRow> rows;
  rows.reserve(entries.size());
  for (const NightEntry& entry : entries) rows.push_back(entry.row);
  chart_->SetNights(std::move(rows));
  model_->SetNights(std::move(entries));
  const QHeaderView* header = table_->horizontalHeader();
  // SetNights resets the model in library order, and this sort puts back the column and direction
  // shown by the header.
  model_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
  // The reset cleared the selection, so Compare's state is worked out again here.
  SelectionChanged();
}

void CNightsView::SelectionChanged() {
  // Compare is enabled only when exactly two rows are selected and no reading is under way.
  compare_->setEnabled(!reading_ && table_->selectionModel()->selectedRows().size() == 2);
}

void CNightsView::ShowReading(bool reading) {
  reading_ = reading;
  // While reading, the button's text drops its mnemonic and ends in an ellipsis.
  compare_->setText(reading ? QString("Reading") + QChar(0x2026) : QString("&Compare"));
  SelectionChanged();
}

void CNightsView::OpenNightAt(const QModelIndex& index) {
  // The view's row indexes the model's current order directly, so the entry at that row is the
  // night shown there.
  if (index.isValid()) emit openNight(TextOf(model_->entry(index.row()).night.path));
}

std::vector<NightEntry> CNightsView::NightsToCompare() const {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  // Any count other than two gives an empty vector.
  if (rows.size() != 2) return {};
  std::vector<NightEntry> nights = {model_->entry(rows[0].row()), model_->entry(rows[1].row())};
  // Ordered by the nights' start rather than by table order, so the earlier night comes first
  // whatever the sort.
  std::sort(nights.begin(), nights.end(),
            [](const NightEntry& a, const NightEntry& b) { return a.night.start < b.night.start; });
  return nights;
}

QString CNightsView::SelectedRowsText() const {
  std::vector<int> rows;
  // Selected rows come in selection order; RowsAsText puts them back in table order.
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  return model_->RowsAsText(std::move(rows));
}

void CNightsView::CopySelectedRows() const {
  // With nothing selected, the clipboard is left as it was.
  if (table_->selectionModel()->selectedRows().isEmpty()) return;
  QApplication::clipboard()->setText(SelectedRowsText());
}

}  // namespace nivarel::app
