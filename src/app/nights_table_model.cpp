/*
 * Holds the Nights table's entries in a vector and serves them to Qt views. Each figure column
 * reads a text member of the night's row through the column list from views::NightColumns, and one
 * extra column after them holds the file state. SetNights replaces everything under a model reset.
 * sort reorders the vector itself and remaps persistent indexes so that selections follow their
 * nights. RowsAsText reuses the header and cell texts to build copyable lines.
 */
#include "app/nights_table_model.h"

#include <algorithm>

#include "app/patient_report.h"

namespace nivarel::app {
namespace {

int FigureColumns() {
  return static_cast<int>(views::NightColumns().size());
}

QString FromUtf8Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The row and the file-state text are computed once here, so sorting and painting read stored
// strings.
NightEntry EntryOfNight(const LibraryNight& night) {
  NightEntry entry;
  entry.night = night;
  entry.row = RowOfNight(night);
  entry.fileState = FromUtf8Text(std::string(NightStateText(StateOf(night))));
  return entry;
}

void NightsTableModel::SetNights(std::vector<NightEntry> nights) {
  beginResetModel();
  nights_ = std::move(nights);
  endResetModel();
}

int NightsTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(nights_.size());
}

int NightsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FigureColumns() + 1;
}

// Callers pass columns in 0..FigureColumns(). The last of these is the file state; each earlier
// one is a pointer to a text member of NightRow, picked by index from NightColumns.
QString NightsTableModel::Cell(const NightEntry& entry, int column) const {
  if (column == FigureColumns()) return entry.fileState;
  return FromUtf8Text(entry.row.*views::NightColumns()[static_cast<std::size_t>(column)].text);
}

QVariant NightsTableModel::data(const QModelIndex& index, int role) const {
  // A row past the end gives an empty variant instead of indexing the vector.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const NightEntry& entry = nights_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return Cell(entry, index.column());
  if (role == Qt::ToolTipRole) return FromUtf8Text(entry.night.path);
  // Right alignment leaves out the first column and the last figure column. For example, with 8
  // figure columns, columns 1 to 6 align right, while 0, 7 and the file column keep the default.
  if (role == Qt::TextAlignmentRole && index.column() > 0 && index.column() < FigureColumns() - 1) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant NightsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Vertical headers number rows from 1.
  if (orientation == Qt::Vertical) return section + 1;
  if (section == FigureColumns()) return QStringLiteral("File");
  return FromUtf8Text(std::string(views::NightColumns()[static_cast<std::size_t>(section)].header));
}

void NightsTableModel::sort(int column, Qt::SortOrder order) {
  // FigureColumns() itself is the file column and sorts by text; any other column outside the
  // range leaves the order unchanged.
  if (column < 0 || column > FigureColumns()) return;
  const bool ascending = order == Qt::AscendingOrder;
  const auto* figure =
      column < FigureColumns() ? &views::NightColumns()[static_cast<std::size_t>(column)] : nullptr;
  // A cell is empty when it has no text; figures compare by their number, other columns by text.
  const auto sortsBefore = [&](const NightEntry& a, const NightEntry& b) {
    const QString textA = Cell(a, column);
    const QString textB = Cell(b, column);
    // Empty cells go last in both directions: a filled cell sorts before an empty one, and two
    // empty cells compare equal, so stable_sort keeps their order.
    if (textA.isEmpty() || textB.isEmpty()) return !textA.isEmpty() && textB.isEmpty();
    // A figure with a numeric member compares numbers, with a missing number counted as 0. For
    // example, "10.5" sorts after "9.8", although as text it would come first.
    if (figure && figure->value) {
      const double valueA = (a.row.*figure->value).value_or(0);
      const double valueB = (b.row.*figure->value).value_or(0);
      return ascending ? valueA < valueB : valueB < valueA;
    }
    return ascending ? textA < textB : textB < textA;
  };
  // oldRowOf starts as the identity and is then sorted, so oldRowOf[newRow] gives each night's
  // previous row. stable_sort keeps equal nights in their previous order.
  std::vector<int> oldRowOf(nights_.size());  // by new row
  for (std::size_t i = 0; i < oldRowOf.size(); ++i) oldRowOf[i] = static_cast<int>(i);
  std::stable_sort(oldRowOf.begin(), oldRowOf.end(), [&](int a, int b) {
    return sortsBefore(nights_[static_cast<std::size_t>(a)], nights_[static_cast<std::size_t>(b)]);
  });
  // The layout signals bracket both the move of the nights and the remapping of persistent
  // indexes, which Qt needs for a reorder without a reset.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> newRowOf(oldRowOf.size());
  std::vector<NightEntry> sorted;
  sorted.reserve(nights_.size());
  for (std::size_t row = 0; row < oldRowOf.size(); ++row) {
    // newRowOf inverts oldRowOf: for example, oldRowOf {2,0,1} gives newRowOf {1,2,0}.
    newRowOf[static_cast<std::size_t>(oldRowOf[row])] = static_cast<int>(row);
    sorted.push_back(std::move(nights_[static_cast<std::size_t>(oldRowOf[row])]));
  }
  nights_ = std::move(sorted);
  // Selected and current cells move with their nights.
  const QModelIndexList oldIndexes = persistentIndexList();
  QModelIndexList after;
  for (const QModelIndex& index : oldIndexes) {
    after << this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column());
  }
  changePersistentIndexList(oldIndexes, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rows are sorted by index, so lines follow the table's current order whatever order the selection
// gave, and indexes outside the table are skipped. The header line is always present, even with no
// rows, and the text ends with a newline.
QString NightsTableModel::RowsAsText(std::vector<int> rows) const {
  std::sort(rows.begin(), rows.end());
  QStringList lines;
  QStringList header;
  for (int column = 0; column < columnCount(); ++column) {
    header << headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  lines << header.join('\t');
  for (const int row : rows) {
    if (row < 0 || row >= rowCount()) continue;
    QStringList cells;
    for (int column = 0; column < columnCount(); ++column) {
      cells << Cell(nights_[static_cast<std::size_t>(row)], column);
    }
    lines << cells.join('\t');
  }
  return lines.join('\n') + '\n';
}

}  // namespace nivarel::app
