#include <cstdio>
#include <ostream>
#include <thread>

#ifdef NIVAREL_CLI_RENDER
#include "app/patient_report.h"
#include "cli_gui.h"
#endif
#include "cli_command.h"
#include "cli_text.h"
#include "library/night_adding.h"
#include "library/night_files.h"
#include "library/night_library.h"
#include "store/file_io.h"
#include "store/ini_file.h"
#include "store/visible_text.h"
#include "views/night_rows.h"

namespace nivarel::cli {
namespace {

constexpr std::string_view kNightsUsage =
    "usage: nivarel-cli nights add [--patient ID|--new-patient NAME] FILE|DIR...\n"
    "       nivarel-cli nights list [--patient ID] [--csv]\n"
    "       nivarel-cli nights patients\n"
    "       nivarel-cli nights report --patient ID OUT.pdf\n"
    "       nivarel-cli nights rebuild FILE|DIR...\n";

std::optional<NightLibrary> OpenLibrary(std::ostream& err) {
  std::string error;
  auto library = NightLibrary::Open(DefaultLibraryPath(), error);
  if (!library) err << error << '\n';
  return library;
}

std::optional<std::int64_t> ParseId(const std::string& text) {
  int id = 0;
  if (!ParseLeadingInt(text, id) || id < 1 || std::to_string(id) != text) return std::nullopt;
  return id;
}

// Reads the nights on every core and adds them in path order. The number of files not added.
int AddFiles(NightLibrary& library, const std::vector<std::filesystem::path>& paths,
             PatientChoice choice, std::ostream& out, std::ostream& err) {
  const RecordingFiles found = FindRecordingFiles(paths);
  for (const UnreadableFile& unreadable : found.unreadable) {
    err << VisibleText(unreadable.path.string()) << ": " << VisibleText(unreadable.reason) << '\n';
  }
  const PatientFile patients = FindPatientFile(ProgramPatientFilePlaces());
  const AddTally tally =
      AddRecordings(library, found, std::move(choice), {patients, UserDataFolder()},
                    std::thread::hardware_concurrency(),
                    [&](const std::filesystem::path& path, const AddOutcome& added) {
                      const std::string file = VisibleText(path.string());
                      if (added.result == AddResult::kFailed) {
                        err << file << ": " << VisibleText(added.message) << '\n';
                        return;
                      }
                      out << AddedText(added.result) << ": " << file << " (night " << added.nightId
                          << ", patient " << added.patientId << ")\n";
                    });
  return static_cast<int>(tally.notAdded.size());
}

int RunNightsAdd(Arguments args, std::ostream& out, std::ostream& err, bool rebuild) {
  PatientChoice choice;
  if (rebuild) choice.nameless = kNamelessPatient;
  std::vector<std::filesystem::path> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size() && !rebuild;
    if (args[i] == "--patient" && hasValue) {
      choice.id = ParseId(args[++i]);
      if (!choice.id) return err << kNightsUsage, kUsage;
    } else if (args[i] == "--new-patient" && hasValue && !args[i + 1].empty()) {
      choice.newName = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      return err << kNightsUsage, kUsage;
    } else {
      paths.emplace_back(args[i]);
    }
  }
  if (paths.empty() || (choice.id && choice.newName)) return err << kNightsUsage, kUsage;
  if (rebuild && !SetLibraryAside(DefaultLibraryPath())) {
    err << "The library " << DefaultLibraryPath().string() << " could not be set aside.\n";
    return kFailed;
  }
  auto library = OpenLibrary(err);
  if (!library) return kFailed;
  if (choice.id && !library->FindPatient(*choice.id)) {
    err << "No patient " << *choice.id << " in the library.\n";
    return kFailed;
  }
  const int failed = AddFiles(*library, paths, choice, out, err);
  if (failed > 0) err << failed << (failed == 1 ? " file was" : " files were") << " not added\n";
  return failed == 0 ? kSuccess : kFailed;
}

// The columns of `nights list`: the night and its patient, then the Nights table's columns, then
// the state and path of the recording.
constexpr std::string_view kListHeader[] = {
    "night", "patient",  "start",  "recording",      "analysed", "odi3",  "odi4", "t90",
    "nadir", "meanSpo2", "burden", "pulseRiseIndex", "severity", "state", "path"};

std::vector<std::string> ListFields(const LibraryNight& night) {
  const views::NightRow row = views::MakeNightRow(
      night.start, night.samples, [&](std::string_view name) { return night.Figure(name); });
  return {std::to_string(night.id),
          std::to_string(night.patientId),
          night.start,
          row.recording,
          row.analysed,
          row.odi3,
          row.odi4,
          row.t90,
          row.nadir,
          row.meanSpo2,
          row.burden,
          row.pulseRiseIndex,
          row.severity,
          std::string(NightStateText(StateOf(night))),
          night.path};
}

int RunNightsList(Arguments args, std::ostream& out, std::ostream& err) {
  std::optional<std::int64_t> patient;
  bool csv = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--patient" && i + 1 < args.size() && (patient = ParseId(args[++i]))) continue;
    if (args[i] == "--csv") {
      csv = true;
      continue;
    }
    return err << kNightsUsage, kUsage;
  }
  const auto library = OpenLibrary(err);
  if (!library) return kFailed;
  const char separator = csv ? ',' : '\t';
  for (std::size_t c = 0; c < std::size(kListHeader); ++c) {
    out << (c ? std::string(1, separator) : "") << kListHeader[c];
  }
  out << '\n';
  for (const LibraryNight& night : library->Nights(patient)) {
    const std::vector<std::string> fields = ListFields(night);
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const std::string field = VisibleText(fields[c]);
      out << (c ? std::string(1, separator) : "") << (csv ? CsvField(field) : field);
    }
    out << '\n';
  }
  return kSuccess;
}

int RunNightsPatients(Arguments args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) return err << kNightsUsage, kUsage;
  const auto library = OpenLibrary(err);
  if (!library) return kFailed;
  const auto nights = library->Nights();
  out << "patient\tname\tdateOfBirth\trecordNumber\tnights\n";
  for (const Patient& patient : library->Patients()) {
    const auto count = std::count_if(nights.begin(), nights.end(), [&](const LibraryNight& n) {
      return n.patientId == patient.id;
    });
    out << patient.id << '\t' << VisibleText(patient.name) << '\t'
        << VisibleText(patient.dateOfBirth) << '\t' << VisibleText(patient.recordNumber) << '\t'
        << count << '\n';
  }
  return kSuccess;
}

#ifdef NIVAREL_CLI_RENDER
int RunNightsReport(Arguments args, std::ostream& err) {
  const auto patient = args.size() == 3 && args[0] == "--patient" ? ParseId(args[1]) : std::nullopt;
  if (!patient || FileExtension(args[2]) != "pdf") return err << kNightsUsage, kUsage;
  const auto library = OpenLibrary(err);
  if (!library) return kFailed;
  const auto report = app::LoadPatientReport(*library, *patient);
  if (!report) {
    err << "No patient " << *patient << " in the library.\n";
    return kFailed;
  }
  EnsureGuiApplication();
  if (const WriteResult written = app::WritePatientReport(*report, args[2]); !written) {
    ReportMessage(err, Message(MessageId::kCantCreateFile, written.reason()));
    return kFailed;
  }
  return kSuccess;
}
#endif

}  // namespace

int RunNights(Arguments args, std::ostream& out, std::ostream& err) {
  const std::string verb = args.empty() ? "" : args[0];
  const Arguments rest = args.empty() ? args : args.subspan(1);
  if (verb == "add") return RunNightsAdd(rest, out, err, false);
  if (verb == "rebuild") return RunNightsAdd(rest, out, err, true);
  if (verb == "list") return RunNightsList(rest, out, err);
  if (verb == "patients") return RunNightsPatients(rest, out, err);
#ifdef NIVAREL_CLI_RENDER
  if (verb == "report") return RunNightsReport(rest, err);
#endif
  err << kNightsUsage;
  return kUsage;
}

}  // namespace nivarel::cli
