#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "app/nights_table_model.h"
#include "app/qt_canvas.h"
#include "store/night_edits.h"
#include "store/records.h"
#include "views/night_compare_page.h"

class QPushButton;

namespace nivarel::app {

// A night of the library as Compare shows it: its readings and its lights off from its edits.
views::ComparedNight ComparedNightOf(const NightEntry& entry, std::vector<SampleRecord> samples,
                                     const NightEdits& edits);

// Two nights one above the other from their lights off, with their figures side by side. It only
// shows them; "Back to Review" leaves it for the Review page of the night on display.
class CNightCompareView : public QWidget {
  Q_OBJECT

 public:
  explicit CNightCompareView(std::array<views::ComparedNight, 2> nights, QWidget* parent = nullptr);

  const std::array<views::ComparedNight, 2>& nights() const { return nights_; }
  QPushButton* backButton() const { return back_; }
  // "Compare 2026-03-01 and 2026-03-08", for the title bar.
  QString title() const;
  QSize minimumSizeHint() const override;

 signals:
  void leave();

 private:
  std::array<views::ComparedNight, 2> nights_;
  QPushButton* back_;
};

}  // namespace nivarel::app
