/*
 * Builds a plain-text event report for a recording: the patient block, then a tab-separated table
 * of SpO2 events and one of PR events. Each row gives an event's first and last sample times, its
 * length, and its maximum and minimum. WriteEventReport fills the held results with statistics
 * when both event lists are empty. It then rejects a path whose extension is not "txt" and writes
 * the text over the chosen file.
 */
#include "analysis/event_report.h"

#include <vector>

#include "analysis/statistics.h"
#include "store/file_io.h"
#include "store/patient_text.h"
#include "store/text_export.h"

namespace nivarel {
namespace {

constexpr const char* kEventHeading =
    "Start Date&Time\t\tEnd Date&Time\t\tKeep Count\tMax Value\tMin Value\r\n";

void AppendEvents(std::string& text, const RecordingStore& store,
                  const std::vector<EventNode>& events) {
  for (const EventNode& event : events) {
    // The end time is the event's last sample, nStart + nLength - 1, so an event with nStart 10
    // and nLength 5 ends at sample 14.
    text += SampleTimeText(store.g_Samples[event.nStart], '-') + "\t" +
            SampleTimeText(store.g_Samples[event.nStart + event.nLength - 1], '-') + "\t" +
            std::to_string(event.nLength) + "\t\t" + std::to_string(event.nMax) + "\t\t" +
            std::to_string(event.nMin) + "\r\n";
  }
}

}  // namespace

std::string ProposedEventReportName(const RecordingStore& store) {
  return "ID " + std::to_string(store.g_Patient.nId) + "  Name Event " +
         FieldText(store.g_Patient.szName);
}

std::string EventReportText(const RecordingStore& store, const AnalysisResults& results,
                            int unitSetup) {
  std::string text = PatientBlockText(store.g_Patient, unitSetup);
  text += "\r\n\r\nSpO2 Event\r\n";
  text += kEventHeading;
  AppendEvents(text, store, results.spo2Events);
  text += "\r\n\r\nPR Event\r\n";
  text += kEventHeading;
  AppendEvents(text, store, results.prEvents);
  return text;
}

EventReportOutcome WriteEventReport(const RecordingStore& store, AnalysisResults& held,
                                    const Settings& settings, const std::filesystem::path& chosen) {
  // Statistics are computed before the extension check, so the held results are filled even when
  // the path is rejected.
  if (held.spo2Events.empty() && held.prEvents.empty()) ComputeStatistics(store, settings, held);
  if (FileExtension(chosen) != "txt") return EventReportOutcome::kNotTextFile;
  const std::string text = EventReportText(store, held, settings.Read(kUnitSetup));
  return WriteFileReplacing(chosen, text) ? EventReportOutcome::kWritten
                                          : EventReportOutcome::kCantCreateFile;
}

}  // namespace nivarel
