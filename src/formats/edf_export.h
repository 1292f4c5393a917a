#pragma once

#include <filesystem>

#include "analysis/analysis_results.h"
#include "store/recording.h"

namespace nivarel {

// Writes the recording as an EDF+ file for sleep-lab tools: SpO2 (%) and pulse rate
// (bpm) at 1 Hz, the patient's name and ID in the header, the start date and time of the first
// sample, every desaturation and pulse event of `results` as an annotation, and beside them each
// desaturation of FindDesaturations as "Desaturation N%" (N its depth). The file's clock
// runs from the first sample: sample k is written at second k whatever its own time stamp says.
// Data records last 60 seconds, so a 144-hour recording takes about 3 MB; the seconds of the
// last record after the last sample read 0 in both signals, the device's own value for a second
// without a reading.
// False when the file could not be written (also for an empty recording or a first sample
// dated outside 1985..2084, which the format cannot hold); an existing file is then left as it
// was.
bool ExportEdf(const Recording& recording, const AnalysisResults& results,
               const std::filesystem::path& path);

}  // namespace nivarel
