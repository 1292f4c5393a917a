#pragma once

#include <filesystem>
#include <optional>

#include "analysis/analysis_results.h"
#include "store/messages.h"
#include "store/recording.h"
#include "store/write_result.h"

namespace nivarel {

// Writes the recording as an EDF+ file for sleep-lab tools: SpO2 (%) and pulse rate (bpm) at
// 1 Hz, and "Motion" (levels 0-255) at 1 Hz for a night that records it, the patient's name and
// ID in the header, the start date and time of the first sample, every desaturation and pulse
// event of `results` as an annotation, and beside them each desaturation of FindDesaturations as
// "Desaturation N%" (N its depth). The file's clock runs from the first sample: sample k is
// written at second k whatever its own time stamp says.
// Data records last 60 seconds, so a 144-hour recording takes about 3 MB; the seconds of the
// last record after the last sample read 0 in every signal, the device's own value for a second
// without a reading, and a "Recording ends" annotation marks where the samples end.
// Fails when the file could not be written, or when EdfCannotHold refuses the recording; an
// existing file is then left as it was.
// Why the recording cannot become an EDF+ file: it has no samples (the format has no file
// without a data record), or its first sample is not a real date and time from 1985 to 2084.
// nullopt when it can.
std::optional<MessageId> EdfCannotHold(const Recording& recording);

WriteResult ExportEdf(const Recording& recording, const AnalysisResults& results,
                      const std::filesystem::path& path);

}  // namespace nivarel
