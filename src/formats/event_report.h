#pragma once

#include <filesystem>
#include <string>

#include "analysis/analysis_results.h"
#include "store/recording.h"
#include "store/settings.h"

namespace nivarel {

// The file name the report's save dialog proposes: "ID <n>  Name Event <name>".
std::string ProposedEventReportName(const PatientRecord& patient);

// The report: the patient block, then one line per desaturation event and one per pulse event
// with start and end time, length, highest and lowest value. CR LF lines.
std::string EventReportText(const Recording& recording, const AnalysisResults& results,
                            int unitSetup);

enum class EventReportOutcome { kWritten, kNotTextFile, kCantCreateFile };
struct EventReportWrite {
  EventReportOutcome outcome;
  std::string reason;  // why kCantCreateFile: "the disk is full"
};

// The report command after its dialog. When `held` has no events at all the analysis runs first
// (into `held`); otherwise the held events are reported as they are. Only a name ending in
// exactly ".txt" is written.
EventReportWrite WriteEventReport(const Recording& recording, AnalysisResults& held,
                                  const Settings& settings, const std::filesystem::path& chosen);

}  // namespace nivarel
