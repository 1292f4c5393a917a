#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <ostream>

#include "app/night_report.h"
#include "cli_command.h"
#include "cli_gui.h"
#include "store/file_io.h"

namespace nivarel::cli {
namespace {

constexpr std::string_view kNightReportUsage =
    "usage: nivarel-cli night-report FILE OUT.pdf [--reviewer NAME] [--interpretation TEXT] "
    "[--summary-only] [--no-edits]\n";

// Today as "YYYY-MM-DD" on the local calendar: the date a review is signed.
std::string TodayText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The options after FILE and OUT.pdf; false on a word it does not know or a missing value.
bool ReadReportOptions(Arguments args, app::NightReportOptions& options) {
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--summary-only") {
      options.summaryOnly = true;
    } else if ((word == "--reviewer" || word == "--interpretation") && i + 1 < args.size()) {
      ReportDetails& details = options.edits.report;
      (word == "--reviewer" ? details.reviewer : details.interpretation) = args[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int RunNightReport(Arguments arguments, std::ostream&, std::ostream& err) {
  std::vector<std::string> args(arguments.begin(), arguments.end());
  const bool useEdits = !TakeNoEdits(args);
  app::NightReportOptions options;
  if (args.size() < 2 || FileExtension(args[1]) != "pdf" || !ReadReportOptions(args, options)) {
    err << kNightReportUsage;
    return kUsage;
  }
  auto night = LoadNight(args[0], useEdits, err);
  if (!night) return kFailed;
  options.fileName = std::filesystem::path(args[0]).filename().string();
  // The details given here take the place of those kept with the night.
  ReportDetails given = options.edits.report;
  options.edits = night->edits;
  if (!given.reviewer.empty()) {
    options.edits.report.reviewer = given.reviewer;
    options.reviewDate = TodayText();
  }
  if (!given.interpretation.empty()) options.edits.report.interpretation = given.interpretation;
  EnsureGuiApplication();
  if (const auto message = app::WriteNightReport(*night->store, Settings(), StringTable::BuiltIn(),
                                                 args[1], options)) {
    ReportMessage(err, *message);
    return kFailed;
  }
  return kSuccess;
}

}  // namespace nivarel::cli
