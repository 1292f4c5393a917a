#include "app/night_report.h"

#include <QBuffer>
#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <vector>

#include "analysis/clinical_figures.h"
#include "analysis/desaturations.h"
#include "analysis/statistics.h"
#include "app/page_render.h"
#include "store/recording.h"
#include "views/analysis_page.h"
#include "views/clinical_page.h"
#include "views/desaturation_list_page.h"
#include "views/paging.h"
#include "views/review_model.h"
#include "views/trend_page.h"

namespace nivarel::app {
namespace {

// A printer's usual unprintable border, a quarter inch.
constexpr double kPaperMarginMm = 6.35;
// The analysis page, the clinical page and the whole night's review page come first, then the
// list of desaturations, then the trend pages. The review page is wide and takes its sheet in
// landscape.
constexpr int kReviewPage = 2;
constexpr int kSummaryPages = 3;

views::ReviewModel WholeNightReview(const RecordingStore& store, const NightEdits& edits,
                                    const Settings& settings) {
  return views::ReviewModel(
      views::PrepareReviewNight(DisplayedRecording(store).samples, settings.Read(kPulseEvent),
                                views::ReviewTitle(store), edits),
      views::ReadSpo2AxisChoice(settings));
}

// Everything the pages show, computed once for the whole document.
class NightReport {
 public:
  NightReport(const RecordingStore& store, const NightEdits& edits, const Settings& settings,
              const StringTable& strings)
      : store_(store),
        settings_(views::ReadPageSettings(settings, strings)),
        clinical_(ComputeClinicalFigures(store, AnalysisEditsOf(edits))),
        desaturations_(
            FindDesaturations(DisplayedRecording(store).samples, AnalysisEditsOf(edits))),
        listPages_(views::DesaturationListPageCount(static_cast<int>(desaturations_.size()))),
        review_(WholeNightReview(store, edits, settings)) {
    ComputeStatistics(store, settings, results_);
  }

  int PageCount(const views::Rect& paper) const {
    const int trendPages =
        views::PageCount(store_.g_nSampleCount, views::LayOutTrendPage(paper).pageSamples);
    return kSummaryPages + listPages_ + trendPages;
  }

  void Draw(views::Canvas& canvas, const views::Rect& paper, int index) const {
    if (index == 0) {
      views::DrawAnalysisPage(canvas, paper, true, {store_, results_, settings_});
    } else if (index == 1) {
      views::DrawClinicalPage(canvas, paper, true, {store_, clinical_, settings_});
    } else if (index == kReviewPage) {
      review_.Paint(canvas, paper);
    } else if (index < kSummaryPages + listPages_) {
      views::DrawDesaturationListPage(canvas, paper, true,
                                      {store_, desaturations_, settings_, index - kSummaryPages});
    } else {
      const views::TrendCursor noCursor;
      views::DrawTrendPage(
          canvas, views::LayOutTrendPage(paper),
          {store_, index - kSummaryPages - listPages_, settings_, noCursor, false});
    }
  }

 private:
  const RecordingStore& store_;
  views::PageSettings settings_;
  AnalysisResults results_;
  ClinicalFigures clinical_;
  std::vector<Desaturation> desaturations_;
  int listPages_;
  mutable views::ReviewModel review_;  // a paint keeps the layout it used
};

}  // namespace

std::optional<MessageId> WriteNightReport(const RecordingStore& store, const NightEdits& edits,
                                          const Settings& settings, const StringTable& strings,
                                          const std::filesystem::path& path,
                                          const ProgressReport& progress) {
  const NightReport report(store, edits, settings, strings);
  // The document is made in memory and written whole, so that every byte passes a checked write.
  QByteArray bytes;
  QBuffer pdf(&bytes);
  if (!pdf.open(QIODevice::WriteOnly)) return MessageId::kCantCreateFile;
  bool painted = false;
  {
    QPdfWriter writer(&pdf);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                    QMarginsF(kPaperMarginMm, kPaperMarginMm, kPaperMarginMm, kPaperMarginMm),
                    QPageLayout::Millimeter));
    QtFontBook fonts;
    const auto orientation = [](int index) {
      return index == kReviewPage ? QPageLayout::Landscape : QPageLayout::Portrait;
    };
    const int pages = report.PageCount(PaperRect(writer));
    painted = PaintPaperPages(writer, fonts, pages, orientation,
                              [&](views::Canvas& canvas, const views::Rect& paper, int index) {
                                report.Draw(canvas, paper, index);
                                if (progress) progress(index + 1, pages);
                              });
  }
  if (!painted) return MessageId::kCouldNotStartPrintJob;
  pdf.close();
  if (!WriteFileBytes(path, bytes)) return MessageId::kCantCreateFile;
  return std::nullopt;
}

}  // namespace nivarel::app
