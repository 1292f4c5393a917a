/*
 * Writes the text export through an OutputFile: the patient block, blank lines and the heading
 * row, then each sample's date and time followed by its SpO2 and pulse, tab-separated. Commit's
 * result tells whether the file was written.
 */
#include "formats/text_export.h"

#include <cstdio>

#include "formats/patient_text.h"
#include "store/output_file.h"
#include "store/sample_time_text.h"

namespace nivarel {

WriteResult ExportText(const Recording& recording, int unitSetup,
                       const std::filesystem::path& path) {
  auto file = OutputFile::Create(path);
  file.Write(PatientBlockText(recording.patient, unitSetup));
  file.Write("\r\n\r\nDate&Time\t\t\t\tSpO2\t\tPR\r\n");
  for (const SampleRecord& sample : recording.samples) {
    char values[32];
    // snprintf's returned length is used, so only the characters it wrote go to the file.
    const int length = std::snprintf(values, sizeof values, "\t\t\t%d\t\t%d\r\n", sample.bySpo2,
                                     sample.byPulseRate);
    file.Write(SampleDateTimeText(sample, ' '));
    file.Write(std::string_view(values, static_cast<std::size_t>(length)));
  }
  return file.Commit();
}

}  // namespace nivarel
