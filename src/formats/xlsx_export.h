#pragma once

#include <filesystem>

#include "store/recording.h"

namespace nivarel {

// Writes the recording as an Office Open XML workbook with the cells of the workbook
// layout, every value a text cell, through libxlsxwriter in constant-memory mode. False when the
// file could not be written; an existing file is then left as it was.
bool ExportXlsx(const Recording& recording, int unitSetup, const std::filesystem::path& path);

}  // namespace nivarel
