#include "app/night_compare_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace nivarel::app {
namespace {

QString CompareText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The drawing area of the comparison.
class ComparePane : public QWidget {
 public:
  ComparePane(const std::array<views::ComparedNight, 2>& nights, QWidget* parent)
      : QWidget(parent), nights_(nights) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QtCanvas canvas(painter, fonts_);
    views::DrawComparePage(canvas, {0, 0, width(), height()}, nights_);
  }

 private:
  const std::array<views::ComparedNight, 2>& nights_;
  QtFontBook fonts_;
};

}  // namespace

views::ComparedNight ComparedNightOf(const NightEntry& entry, std::vector<SampleRecord> samples,
                                     const NightEdits& edits) {
  views::ComparedNight night;
  night.samples = std::move(samples);
  night.row = entry.row;
  night.fileName = std::filesystem::path(entry.night.path).filename().string();
  if (const auto& lightsOff = edits.lightsOff) {
    night.lightsOff = std::clamp(lightsOff->second, 0, static_cast<int>(night.samples.size()));
  }
  return night;
}

CNightCompareView::CNightCompareView(std::array<views::ComparedNight, 2> nights, QWidget* parent)
    : QWidget(parent), nights_(std::move(nights)), back_(new QPushButton("Back to &Review", this)) {
  auto* bar = new QHBoxLayout;
  auto* caption = new QLabel(title() + " (from lights off; read only)", this);
  caption->setTextFormat(Qt::PlainText);
  bar->addWidget(caption);
  bar->addStretch(1);
  bar->addWidget(back_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(new ComparePane(nights_, this), 1);
  connect(back_, &QPushButton::clicked, this, &CNightCompareView::leave);
}

QString CNightCompareView::title() const {
  // Two nights of one date are told apart by their files.
  const bool oneDate = nights_[0].row.date == nights_[1].row.date;
  const auto named = [oneDate](const views::ComparedNight& night) {
    const QString date = CompareText(night.row.date);
    return oneDate ? date + " (" + CompareText(night.fileName) + ")" : date;
  };
  return "Compare " + named(nights_[0]) + " and " + named(nights_[1]);
}

QSize CNightCompareView::minimumSizeHint() const {
  return {760, 480};
}

}  // namespace nivarel::app
