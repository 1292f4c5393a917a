#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "library/night_library.h"
#include "views/night_rows.h"

namespace nivarel::app {

// A night of the library as the Nights page shows it: the library's row, its texts and numbers,
// and how its file stands ("", "moved", "changed").
struct NightEntry {
  LibraryNight night;
  views::NightRow row;
  QString fileState;
};

NightEntry EntryOfNight(const LibraryNight& night);

// The table of one patient's nights: the columns of the Nights table and the file's state last.
// Numbers sort as numbers, and empty cells stay last whichever way a column is sorted.
class NightsTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetNights(std::vector<NightEntry> nights);
  const NightEntry& entry(int row) const { return nights_.at(static_cast<std::size_t>(row)); }
  const std::vector<NightEntry>& nights() const { return nights_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  // The rows given, in the table's order, as tab-separated lines under the header line.
  QString RowsAsText(std::vector<int> rows) const;

 private:
  QString Cell(const NightEntry& entry, int column) const;

  std::vector<NightEntry> nights_;
};

}  // namespace nivarel::app
