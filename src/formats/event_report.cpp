/*
 * Builds and saves the event report. The text is the patient block, then an "SpO2 Event" section
 * and a "PR Event" section, each with the same tab-separated heading and one CR LF line per event
 * from the analysis results. WriteEventReport first fills `held` by running the statistics when
 * both event lists are empty. It then refuses any name whose extension is not "txt", and otherwise
 * replaces the chosen file with the text.
 */
#include "formats/event_report.h"

#include <vector>

#include "analysis/statistics.h"
#include "formats/patient_text.h"
#include "store/file_io.h"
#include "store/sample_time_text.h"

namespace nivarel {
namespace {

constexpr const char* kEventHeading =
    "Start Date&Time\t\tEnd Date&Time\t\tKeep Count\tMax Value\tMin Value\r\n";

// The end time is that of sample nStart + nLength - 1, so an event of length 3 at sample 10 prints
// the times of samples 10 and 12. Samples is indexed unchecked, so every event must lie within it.
void AppendEvents(std::string& text, std::span<const SampleRecord> samples,
                  const std::vector<EventNode>& events) {
  for (const EventNode& event : events) {
    const auto first = static_cast<std::size_t>(event.nStart);
    const auto last = first + static_cast<std::size_t>(event.nLength) - 1;
    text += SampleDateTimeText(samples[first], '-') + "\t" +
            SampleDateTimeText(samples[last], '-') + "\t" + std::to_string(event.nLength) + "\t\t" +
            std::to_string(event.nMax) + "\t\t" + std::to_string(event.nMin) + "\r\n";
  }
}

}  // namespace

std::string ProposedEventReportName(const PatientRecord& patient) {
  return "ID " + std::to_string(patient.nId) + "  Name Event " + FieldText(patient.szName);
}

std::string EventReportText(const Recording& recording, const AnalysisResults& results,
                            int unitSetup) {
  std::string text = PatientBlockText(recording.patient, unitSetup);
  text += "\r\n\r\nSpO2 Event\r\n";
  text += kEventHeading;
  AppendEvents(text, recording.samples, results.spo2Events);
  text += "\r\n\r\nPR Event\r\n";
  text += kEventHeading;
  AppendEvents(text, recording.samples, results.prEvents);
  return text;
}

EventReportWrite WriteEventReport(const Recording& recording, AnalysisResults& held,
                                  const Settings& settings, const std::filesystem::path& chosen) {
  // Both lists must be empty for the analysis to run, so a night with no events at all is analysed
  // again on every call. This happens before the extension check, so a refused name still leaves
  // `held` filled.
  if (held.spo2Events.empty() && held.prEvents.empty()) {
    ComputeStatistics(recording.samples, ReadAnalysisThresholds(settings), held);
  }
  if (FileExtension(chosen) != "txt") return {EventReportOutcome::kNotTextFile, {}};
  const std::string text = EventReportText(recording, held, settings.Read(kUnitSetup));
  // The reason the replacing write gives is passed on with kCantCreateFile.
  if (const WriteResult written = WriteFileReplacing(chosen, text); !written) {
    return {EventReportOutcome::kCantCreateFile, written.reason()};
  }
  return {EventReportOutcome::kWritten, {}};
}

}  // namespace nivarel
