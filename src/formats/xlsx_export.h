#pragma once

#include <filesystem>

#include "store/progress.h"
#include "store/recording.h"

namespace nivarel {

// Writes the recording as an Office Open XML workbook with the cells of the workbook
// layout, every value a text cell, through libxlsxwriter in constant-memory mode. False when the
// file could not be written; an existing file is then left as it was. `progress` hears the sample
// rows written of the rows to write.
bool ExportXlsx(const Recording& recording, int unitSetup, const std::filesystem::path& path,
                const ProgressReport& progress = {});

}  // namespace nivarel
