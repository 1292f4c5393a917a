#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <thread>
#include <variant>

#include "analysis/clinical_fields.h"
#include "cli_command.h"
#include "cli_text.h"
#include "clinical_json.h"
#include "library/night_files.h"
#include "library/night_summary.h"
#include "library/ordered_batch.h"
#include "store/file_io.h"
#include "store/ini_file.h"
#include "store/output_file.h"
#include "store/visible_text.h"

namespace nivarel::cli {
namespace {

using SummaryRow = std::variant<NightSummary, std::string>;

struct SummaryOptions {
  std::vector<std::filesystem::path> paths;
  unsigned jobs = 0;  // 0: every core
  Shard shard;
  std::filesystem::path out;
  bool jsonLines = false;
};

constexpr std::string_view kSummaryUsage =
    "usage: nivarel-cli summary PATH... [--jobs N] [--shard K/N] --out OUT.csv|OUT.jsonl\n";

std::optional<SummaryOptions> ParseSummaryOptions(Arguments args) {
  SummaryOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--jobs" && hasValue) {
      int jobs = 0;
      if (!ParseLeadingInt(args[++i], jobs) || jobs < 1 || std::to_string(jobs) != args[i]) {
        return std::nullopt;
      }
      options.jobs = static_cast<unsigned>(jobs);
    } else if (arg == "--shard" && hasValue) {
      const auto shard = ParseShard(args[++i]);
      if (!shard) return std::nullopt;
      options.shard = *shard;
    } else if (arg == "--out" && hasValue) {
      options.out = args[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return std::nullopt;
    } else {
      options.paths.emplace_back(arg);
    }
  }
  const std::string extension = FileExtension(options.out);
  options.jsonLines = extension == "jsonl";
  if (options.paths.empty() || (extension != "csv" && !options.jsonLines)) return std::nullopt;
  return options;
}

std::string CsvHeader() {
  std::string header = "file,format,start";
  for (const ClinicalField& field : ClinicalFields()) header += "," + std::string(field.name);
  return header + '\n';
}

std::string CsvRow(const std::filesystem::path& file, const NightSummary& night) {
  std::string row = CsvField(file.string()) + ',' + CsvField(night.format) + ',' + night.start;
  for (const ClinicalField& field : ClinicalFields()) {
    row += ',' + ClinicalFieldText(field, night.clinical);
  }
  return row + '\n';
}

std::string JsonRow(const std::filesystem::path& file, const NightSummary& night) {
  std::string row = "{\"file\":" + JsonString(file.string()) +
                    ",\"format\":" + JsonString(night.format) +
                    ",\"start\":" + JsonString(night.start);
  for (const ClinicalField& field : ClinicalFields()) {
    row += ",\"" + std::string(field.name) + "\":" + ClinicalFieldJson(field, night.clinical);
  }
  return row + "}\n";
}

// "summary 120/1000 [###.......]" redrawn on one line of a terminal.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, std::size_t total)
      : err_(err), total_(total), shown_(::isatty(STDERR_FILENO) == 1 && total > 0) {}

  void Show(std::size_t done) {
    if (!shown_) return;
    constexpr std::size_t kWidth = 30;
    const std::size_t filled = done * kWidth / total_;
    err_ << "\rsummary " << done << '/' << total_ << " [" << std::string(filled, '#')
         << std::string(kWidth - filled, '.') << ']' << std::flush;
  }
  // Clears the line so a message starts at its left edge.
  void Clear() {
    if (shown_) err_ << "\r\033[K";
  }

 private:
  std::ostream& err_;
  std::size_t total_;
  bool shown_;
};

}  // namespace

int RunSummary(Arguments args, std::ostream&, std::ostream& err) {
  const auto options = ParseSummaryOptions(args);
  if (!options) {
    err << kSummaryUsage;
    return kUsage;
  }
  RecordingFiles found = FindRecordingFiles(options->paths);
  // An earlier summary written into a folder it walks is no night.
  std::error_code ignored;
  const auto out = std::filesystem::weakly_canonical(options->out, ignored);
  std::erase_if(found.files, [&](const std::filesystem::path& file) {
    return std::filesystem::weakly_canonical(file, ignored) == out;
  });
  const std::vector<std::filesystem::path> files =
      TakeShard(std::move(found.files), options->shard);
  auto output = OutputFile::Create(options->out);
  if (!output.ok()) {
    ReportMessage(err, Message(MessageId::kCantCreateFile, output.result().reason()));
    return kFailed;
  }
  if (!options->jsonLines) output.Write(CsvHeader());
  for (const UnreadableFile& unreadable : found.unreadable) {
    err << VisibleText(unreadable.path.string()) << ": " << VisibleText(unreadable.reason) << '\n';
  }
  const PatientFile patients = FindPatientFile(ProgramPatientFilePlaces());
  const std::filesystem::path userData = UserDataFolder();
  const unsigned jobs = options->jobs ? options->jobs : std::thread::hardware_concurrency();
  ProgressLine progress(err, files.size());
  std::size_t read = 0;
  std::size_t failed = found.unreadable.size();
  RunInOrder<SummaryRow>(
      files.size(), jobs,
      [&](std::size_t i) { return SummariseNight(files[i], patients, userData); },
      [&](std::size_t i, SummaryRow&& row) {
        if (const auto* night = std::get_if<NightSummary>(&row)) {
          output.Write(options->jsonLines ? JsonRow(files[i], *night) : CsvRow(files[i], *night));
          if (!night->editsFault.empty()) {
            progress.Clear();
            err << files[i].string() << ": edits not applied: " << night->editsFault << '\n';
          }
          ++read;
        } else {
          progress.Clear();
          err << VisibleText(files[i].string()) << ": " << VisibleText(std::get<std::string>(row))
              << '\n';
          ++failed;
        }
        progress.Show(i + 1);
      });
  progress.Clear();
  if (const WriteResult written = output.Commit(); !written) {
    ReportMessage(err, Message(MessageId::kCantCreateFile, written.reason()));
    return kFailed;
  }
  err << read << (read == 1 ? " night" : " nights") << " read";
  if (failed > 0) err << ", " << failed << " could not be read";
  err << '\n';
  return read > 0 ? kSuccess : kFailed;
}

}  // namespace nivarel::cli
