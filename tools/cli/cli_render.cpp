#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>

#include "analysis/statistics.h"
#include "app/page_render.h"
#include "cli_command.h"
#include "cli_gui.h"
#include "views/analysis_page.h"
#include "views/paging.h"
#include "views/review_model.h"
#include "views/table_page.h"
#include "views/trend_page.h"

namespace nivarel::cli {
namespace {

constexpr std::string_view kRenderUsage =
    "usage: nivarel-cli render FILE.dat --view trend|table|analysis [--page N] [--size WxH] "
    "--out OUT.png|OUT.pdf\n"
    "       nivarel-cli render FILE.dat --view review [--span SECONDS] [--at SECONDS] "
    "[--size WxH] --out OUT.png|OUT.pdf [--no-edits]\n";
constexpr int kMaxImageSide = 16384;
// A printer's usual unprintable border, a quarter inch.
constexpr double kPaperMarginMm = 6.35;

enum class View { kTrend, kTable, kAnalysis, kReview };

struct RenderRequest {
  std::string input;
  View view = View::kTrend;
  int page = 1;
  int span = 0;  // review: seconds shown, 0 for the whole night
  int at = 0;    // review: first second shown
  int width = 1280;
  int height = 800;
  std::string output;
  bool pdf = false;
  bool sized = false;  // --size given: a PDF shows the screen page at that size, not paper
  // The paper layout: a PDF without a size.
  bool paper() const { return pdf && !sized; }
};

bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  return x != std::string_view::npos && ParseInt(text.substr(0, x), width) &&
         ParseInt(text.substr(x + 1), height) && width > 0 && height > 0 &&
         width <= kMaxImageSide && height <= kMaxImageSide;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::optional<RenderRequest> ParseRequest(Arguments args) {
  RenderRequest request;
  bool haveView = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--view" && hasValue) {
      const std::string& name = args[++i];
      haveView = true;
      if (name == "trend") {
        request.view = View::kTrend;
      } else if (name == "table") {
        request.view = View::kTable;
      } else if (name == "analysis") {
        request.view = View::kAnalysis;
      } else if (name == "review") {
        request.view = View::kReview;
      } else {
        return std::nullopt;
      }
    } else if (arg == "--page" && hasValue) {
      if (!ParseInt(args[++i], request.page) || request.page < 1) return std::nullopt;
    } else if (arg == "--span" && hasValue) {
      if (!ParseInt(args[++i], request.span) || request.span < 1) return std::nullopt;
    } else if (arg == "--at" && hasValue) {
      if (!ParseInt(args[++i], request.at) || request.at < 0) return std::nullopt;
    } else if (arg == "--size" && hasValue) {
      if (!ParseSize(args[++i], request.width, request.height)) return std::nullopt;
      request.sized = true;
    } else if (arg == "--out" && hasValue) {
      request.output = args[++i];
    } else if (request.input.empty() && !arg.starts_with("--")) {
      request.input = arg;
    } else {
      return std::nullopt;
    }
  }
  request.pdf = EndsWith(request.output, ".pdf");
  if (request.input.empty() || !haveView || !(request.pdf || EndsWith(request.output, ".png"))) {
    return std::nullopt;
  }
  // A page number belongs to the paged views, a span and a start to the review page.
  const bool review = request.view == View::kReview;
  if (review ? request.page != 1 : request.span != 0 || request.at != 0) return std::nullopt;
  return request;
}

// Draws the requested view and tells how many pages it has at this drawing rectangle.
class PageDrawer {
 public:
  PageDrawer(const RenderRequest& request, const RecordingStore& store, const NightEdits& edits,
             const Settings& settings)
      : request_(request), store_(store), settings_(views::ReadPageSettings(settings)) {
    if (request.view == View::kAnalysis) ComputeStatistics(store, settings, results_);
    if (request.view == View::kReview) {
      const std::span<const SampleRecord> samples(store.g_Samples.data(),
                                                  static_cast<std::size_t>(store.g_nSampleCount));
      review_.emplace(
          views::PrepareReviewNight(
              samples,
              views::ReviewTitle(store, std::filesystem::path(request.input).filename().string()),
              edits, store.motion),
          views::ReadSpo2AxisChoice(settings));
      review_->SetWindow({request.at, request.span > 0 ? request.span : store.g_nSampleCount});
    }
  }

  void Draw(views::Canvas& canvas, const views::Rect& draw) {
    const int page = request_.page - 1;
    switch (request_.view) {
      case View::kTrend: {
        const views::TrendLayout layout = views::LayOutTrendPage(draw);
        const views::TrendCursor noCursor;
        views::DrawTrendPage(canvas, layout,
                             {store_, page, settings_, noCursor, !request_.paper()});
        pageCount_ = views::PageCount(store_.g_nSampleCount, layout.pageSamples);
        break;
      }
      case View::kTable: {
        const auto result = views::DrawTablePage(canvas, draw, {store_, page, settings_});
        pageCount_ = result.complete ? result.pageCount : -1;
        break;
      }
      case View::kAnalysis:
        views::DrawAnalysisPage(canvas, draw, request_.paper(), {store_, results_, settings_});
        pageCount_ = 1;
        break;
      case View::kReview:
        review_->Paint(canvas, draw);
        pageCount_ = 1;
        break;
    }
  }

  // -1 when the drawing area was too small to show any page.
  int pageCount() const { return pageCount_; }

 private:
  const RenderRequest& request_;
  const RecordingStore& store_;
  views::PageSettings settings_;
  AnalysisResults results_;
  std::optional<views::ReviewModel> review_;
  int pageCount_ = 0;
};

// A4 with a printer's border; with a size, one sheet of that many 1/96 inch units and no
// border, so that the words of a screen page can be read back from the file.
QPageLayout PdfPageLayout(const RenderRequest& request) {
  if (request.sized) {
    const QSizeF points(request.width * 72.0 / 96, request.height * 72.0 / 96);
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
  }
  // The review page is wide: it takes its sheet in landscape.
  const auto orientation =
      request.view == View::kReview ? QPageLayout::Landscape : QPageLayout::Portrait;
  return QPageLayout(QPageSize(QPageSize::A4), orientation,
                     QMarginsF(kPaperMarginMm, kPaperMarginMm, kPaperMarginMm, kPaperMarginMm),
                     QPageLayout::Millimeter);
}

std::optional<QByteArray> RenderPdf(PageDrawer& drawer, const RenderRequest& request) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageLayout(PdfPageLayout(request));
  app::QtFontBook fonts;
  const bool painted = app::PaintPaperPage(
      writer, fonts,
      [&](views::Canvas& canvas, const views::Rect& paper) { drawer.Draw(canvas, paper); });
  buffer.close();
  if (!painted) return std::nullopt;
  return bytes;
}

QImage RenderPng(PageDrawer& drawer, const RenderRequest& request) {
  app::QtFontBook fonts;
  return app::RenderScreenPage(
      QSize(request.width, request.height), fonts,
      [&](views::Canvas& canvas, const views::Rect& draw) { drawer.Draw(canvas, draw); });
}

}  // namespace

int RunRender(Arguments arguments, std::ostream&, std::ostream& err) {
  std::vector<std::string> args(arguments.begin(), arguments.end());
  const bool useEdits = !TakeNoEdits(args);
  const auto request = ParseRequest(args);
  if (!request) {
    err << kRenderUsage;
    return kUsage;
  }
  const auto night = LoadNight(request->input, useEdits && request->view == View::kReview, err);
  if (!night) return kFailed;
  RecordingStore* const store = night->store.get();
  if (request->at > 0 && request->at >= store->g_nSampleCount) {
    err << "second " << request->at << " is outside the recording's " << store->g_nSampleCount
        << " seconds\n";
    return kUsage;
  }
  store->g_nViewPage = request->page - 1;
  EnsureGuiApplication();

  PageDrawer drawer(*request, *store, night->edits, Settings());
  QImage image;
  std::optional<QByteArray> pdf;
  if (request->pdf) {
    pdf = RenderPdf(drawer, *request);
    if (!pdf) {
      ReportMessage(err, MessageId::kCouldNotStartPrintJob);
      return kFailed;
    }
  } else {
    image = RenderPng(drawer, *request);
  }
  if (drawer.pageCount() < 0) {
    err << "the drawing area is too small for the table\n";
    return kUsage;
  }
  if (request->page > std::max(drawer.pageCount(), 1)) {
    err << "page " << request->page << " is outside 1.." << std::max(drawer.pageCount(), 1) << '\n';
    return kUsage;
  }

  const WriteResult written = request->pdf ? app::WriteFileBytes(request->output, *pdf)
                                           : app::WritePng(image, request->output);
  if (!written) {
    ReportMessage(err, Message(MessageId::kCantCreateFile, written.reason()));
    return kFailed;
  }
  return kSuccess;
}

}  // namespace nivarel::cli
