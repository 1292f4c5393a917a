#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/library_session.h"
#include "app/nights_table_model.h"
#include "app/qt_canvas.h"
#include "views/night_rows.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace nivarel::app {

// A chart of one figure across the nights of the patient shown, drawn by the views' night chart.
class CNightChartWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CNightChartWidget(QWidget* parent = nullptr);
  // The nights by date and the chart of NightCharts() to draw.
  void SetNights(std::vector<views::NightRow> nights);
  void SetChart(int index);
  int chart() const { return chart_; }
  const std::vector<views::NightRow>& nights() const { return nights_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<views::NightRow> nights_;
  int chart_ = 0;
  QtFontBook fonts_;
};

// The Nights page: a patient of the library, the table of their nights (sortable; Ctrl+C copies
// the selected rows), a chart of the chosen figure across the dates, and Compare for two nights.
class CNightsView : public QWidget {
  Q_OBJECT

 public:
  explicit CNightsView(LibrarySession& library, QWidget* parent = nullptr);

  // Reads the patients and the shown patient's nights again from the library.
  void Reload();
  // Shows the nights of a patient of the library; false when there is no such patient.
  bool ShowPatient(std::int64_t patientId);
  std::optional<std::int64_t> patientId() const;
  // The two selected nights by date, or none when not exactly two are selected.
  std::vector<NightEntry> NightsToCompare() const;
  // Opens the night of a row of the table (double-click or Enter).
  void OpenNightAt(const QModelIndex& index);
  // The selected rows as Ctrl+C puts them on the clipboard.
  QString SelectedRowsText() const;
  void CopySelectedRows() const;
  // While Compare reads its two nights its button says "Reading…" and cannot be pressed again.
  void ShowReading(bool reading);

  QComboBox* patientPicker() const { return patients_; }
  QTableView* table() const { return table_; }
  NightsTableModel* model() const { return model_; }
  QComboBox* chartPicker() const { return chartPicker_; }
  CNightChartWidget* chart() const { return chart_; }
  QPushButton* compareButton() const { return compare_; }
  // Why the library could not be read, or that there is none yet; empty when it was read.
  QString problem() const;

 signals:
  // Double-click on a night.
  void openNight(const QString& path);
  // "Compare" with two nights selected.
  void compareRequested();

 private:
  NightLibrary* OpenExisting(std::string& error) const;
  void ShowNightsOfPicked();
  void SelectionChanged();

  LibrarySession& library_;
  QComboBox* patients_;
  QLabel* problem_;
  QTableView* table_;
  NightsTableModel* model_;
  QComboBox* chartPicker_;
  CNightChartWidget* chart_;
  QPushButton* compare_;
  bool reading_ = false;
};

}  // namespace nivarel::app
