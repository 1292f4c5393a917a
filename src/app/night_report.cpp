/*
 * Writes a night's report as a PDF. WriteNightReport builds one NightReport, which computes the
 * title, identification, review details, overnight summary, statistics and whole-night review
 * model once. It then takes the page count from the report and has each page drawn in turn onto a
 * QPdfWriter backed by an in-memory buffer. Page indexes map to content by fixed positions: the
 * summary pages first, then the analysis, clinical and review pages, then a run of desaturation
 * list pages, with trend pages filling the rest. The finished bytes go to the file in one write,
 * and only once every page has painted.
 */
#include "app/night_report.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPdfWriter>
#include <QString>
#include <vector>

#include "analysis/overnight_summary.h"
#include "analysis/statistics.h"
#include "app/page_render.h"
#include "store/recording.h"
#include "store/sample_time_text.h"
#include "views/analysis_page.h"
#include "views/clinical_page.h"
#include "views/desaturation_list_page.h"
#include "views/paging.h"
#include "views/report_frame.h"
#include "views/review_model.h"
#include "views/summary_page.h"
#include "views/trend_page.h"

namespace nivarel::app {
namespace {

// After the summary: the analysis page, the clinical page and the whole night's review page, then
// the list of desaturations, then the trend pages. The review page is wide and takes its sheet
// in landscape.
constexpr int kAnalysisPage = views::kSummaryPages;
constexpr int kClinicalPage = kAnalysisPage + 1;
constexpr int kReviewPage = kClinicalPage + 1;
// List pages follow the review page directly. With listPages_ list pages, trend page t sits at
// index kFirstListPage + listPages_ + t, and Draw undoes this by subtraction.
constexpr int kFirstListPage = kReviewPage + 1;

constexpr std::string_view kAnalysisCaption =
    "Device analysis \u2014 events by the Analysis Setup thresholds, not the desaturation index";
constexpr std::string_view kClinicalCaption =
    "Clinical figures \u2014 valid seconds of the analysis period, excluded stretches left out";
constexpr std::string_view kReviewCaption =
    "Review \u2014 the whole recording, desaturations by the desaturation index rule";
constexpr std::string_view kListCaption =
    "Desaturations \u2014 3 points below the 2-minute baseline for 10 s or more, in the analysis "
    "period";
constexpr std::string_view kTrendCaption =
    "Trend \u2014 the recording as stored, 11 minutes a page; desaturations marked red under the "
    "SpO2";

// Builds the review page's model from the displayed samples, the night's title, its edits and the
// motion data, with the SpO2 axis taken from settings. The report builds it once and keeps it for
// the review page.
views::ReviewModel WholeNightReview(const RecordingStore& store, const NightReportOptions& options,
                                    const Settings& settings) {
  return views::ReviewModel(views::PrepareReviewNight(DisplayedRecording(store).samples,
                                                      views::ReviewTitle(store, options.fileName),
                                                      options.edits, store.motion),
                            views::ReadSpo2AxisChoice(settings));
}

// The recording date and the device ID both come from the first sample, so an empty recording
// leaves both unset. With no file name, the source is the device ID under "Device:". Otherwise the
// source is the file name, and sourceLabel is left as constructed.
views::ReportIdentity Identify(const RecordingStore& store, const NightReportOptions& options) {
  views::ReportIdentity identity;
  identity.name = FieldText(store.g_Patient.szName);
  identity.dateOfBirth = options.edits.report.dateOfBirth;
  identity.recordNumber = options.edits.report.recordNumber;
  if (store.g_nSampleCount > 0) identity.recordingDate = SampleDateText(store.g_Samples[0]);
  if (options.fileName.empty()) {
    identity.sourceLabel = "Device:";
    if (store.g_nSampleCount > 0) identity.source = "ID " + std::to_string(store.g_Samples[0].byId);
  } else {
    identity.source = options.fileName;
  }
  return identity;
}

// When the options give no review date, the first ten characters of the stamp's saved time stand
// in; a stamp shorter than ten characters is taken whole.
views::ReportReview ReviewOf(const NightReportOptions& options) {
  const ReportDetails& details = options.edits.report;
  const std::string saved = details.stamp.when.substr(0, 10);
  return {details.reviewer, options.reviewDate.empty() ? saved : options.reviewDate,
          details.interpretation};
}

// Everything the pages show, computed once for the whole document.
class NightReport {
 public:
  // Initialisation follows declaration order, and summary_ is declared before listPages_, so
  // listPages_ can count the summary's desaturations. store_ and options_ are references, so the
  // report must not outlive the store and options it was given. The page settings then take the
  // title and blank the unentered fields, and ComputeStatistics fills results_.
  NightReport(const RecordingStore& store, const Settings& settings, const StringTable& strings,
              const NightReportOptions& options)
      : store_(store),
        options_(options),
        title_(views::NightTitle(store, options.fileName)),
        identity_(Identify(store, options)),
        settings_(views::ReadPageSettings(settings, strings)),
        review_(ReviewOf(options)),
        summary_(
            SummariseOvernight(DisplayedRecording(store).samples, options.edits, store.motion)),
        listPages_(
            views::DesaturationListPageCount(static_cast<int>(summary_.desaturations.size()))),
        reviewPage_(WholeNightReview(store, options, settings)) {
    settings_.title = title_;
    settings_.blankUnentered = true;
    ComputeStatistics(store, settings, results_);
  }

  // A summary-only report stops after the summary pages. Otherwise the trend page count comes from
  // the sample count and from how many samples one trend page holds inside this paper's captioned
  // body. For example, 3 list pages and 7 trend pages give kFirstListPage + 10 pages.
  int PageCount(const views::Rect& paper) const {
    if (options_.summaryOnly) return views::kSummaryPages;
    const views::Rect body = views::CaptionedBody(views::LayOutReportFrame(paper).body);
    const int trendPages =
        views::PageCount(store_.g_nSampleCount, views::LayOutTrendPage(body).pageSamples);
    return kFirstListPage + listPages_ + trendPages;
  }

  // Every page first gets the frame, with the identification line and its page number; the index
  // then picks the content. Indexes from kFirstListPage up to kFirstListPage + listPages_ are list
  // pages numbered from 0, and any higher index is a trend page. For example, with 2 list pages,
  // index kFirstListPage + 3 draws trend page 1.
  void Draw(views::Canvas& canvas, const views::Rect& paper, int index, int pageCount) const {
    const views::ReportFrame frame = views::LayOutReportFrame(paper);
    views::DrawReportFrame(canvas, frame, identity_, index, pageCount);
    const views::SummaryScene summary{summary_, DisplayedRecording(store_).samples, identity_,
                                      title_, review_};
    if (index == 0) {
      views::DrawSummaryFirstPage(canvas, frame.body, summary);
    } else if (index == 1) {
      views::DrawSummarySecondPage(canvas, frame.body, summary);
    } else if (index == kAnalysisPage) {
      const views::Rect body = views::DrawPageCaption(canvas, frame.body, kAnalysisCaption);
      views::DrawAnalysisPage(canvas, body, true, {store_, results_, settings_});
    } else if (index == kClinicalPage) {
      const views::Rect body = views::DrawPageCaption(canvas, frame.body, kClinicalCaption);
      views::DrawClinicalPage(canvas, body, true, {store_, summary_.clinical, settings_});
    } else if (index == kReviewPage) {
      // The review model paints into the body left under its caption. It can be called from this
      // const method because reviewPage_ is mutable.
      reviewPage_.Paint(canvas, views::DrawPageCaption(canvas, frame.body, kReviewCaption));
    } else if (index < kFirstListPage + listPages_) {
      const views::Rect body = views::DrawPageCaption(canvas, frame.body, kListCaption);
      views::DrawDesaturationListPage(
          canvas, body, true, {store_, summary_.desaturations, settings_, index - kFirstListPage});
    } else {
      const views::Rect body = views::DrawPageCaption(canvas, frame.body, kTrendCaption);
      const views::TrendCursor noCursor;
      // Trend pages are numbered from the first page after the list pages. The summary's
      // desaturations go along so the page can mark them.
      views::DrawTrendPage(canvas, views::LayOutTrendPage(body),
                           {store_, index - kFirstListPage - listPages_, settings_, noCursor, false,
                            summary_.desaturations});
    }
  }

 private:
  // References to the caller's objects; WriteNightReport keeps the report in the same scope as the
  // store and options it reads.
  const RecordingStore& store_;
  const NightReportOptions& options_;
  std::string title_;
  views::ReportIdentity identity_;
  views::PageSettings settings_;
  views::ReportReview review_;
  AnalysisResults results_;
  OvernightSummary summary_;
  int listPages_;
  mutable views::ReviewModel reviewPage_;  // a paint keeps the layout it used
};

}  // namespace

std::optional<Message> WriteNightReport(const RecordingStore& store, const Settings& settings,
                                        const StringTable& strings,
                                        const std::filesystem::path& path,
                                        const NightReportOptions& options,
                                        const ProgressReport& progress) {
  const NightReport report(store, settings, strings, options);
  // The document is made in memory and written whole, so that every byte passes a checked write.
  QByteArray bytes;
  QBuffer pdf(&bytes);
  // A buffer that will not open is reported as a file that cannot be created, before any page is
  // drawn.
  if (!pdf.open(QIODevice::WriteOnly)) return MessageId::kCantCreateFile;
  bool painted = false;
  {
    // The writer lives in its own block, so it is gone before the buffer is closed and its bytes
    // are written.
    QPdfWriter writer(&pdf);
    writer.setPageLayout(ReportSheetLayout());
    QtFontBook fonts;
    // Only the review page is landscape, and only in a full report; a summary-only report's page
    // count stops before kReviewPage.
    const auto orientation = [&](int index) {
      return index == kReviewPage && !options.summaryOnly ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait;
    };
    // The total is fixed from the writer's paper before painting. That way every page prints the
    // same "of y", and progress reports index + 1 out of that total.
    const int pages = report.PageCount(PaperRect(writer));
    painted = PaintPaperPages(writer, fonts, pages, orientation,
                              [&](views::Canvas& canvas, const views::Rect& paper, int index) {
                                report.Draw(canvas, paper, index, pages);
                                if (progress) progress(index + 1, pages);
                              });
  }
  // When painting fails, the function returns before writing, so nothing at path is touched.
  if (!painted) return MessageId::kCouldNotStartPrintJob;
  pdf.close();
  // A failed write carries its reason into the message.
  if (const WriteResult written = WriteFileBytes(path, bytes); !written) {
    return Message(MessageId::kCantCreateFile, written.reason());
  }
  return std::nullopt;
}

}  // namespace nivarel::app
