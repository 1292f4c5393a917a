#pragma once

#include <filesystem>

#include "store/recording_store.h"

namespace nivarel {

// Writes the recording on display as an Office Open XML workbook with the cells of the workbook
// layout, every value a text cell, through libxlsxwriter in constant-memory mode. False when the
// file could not be written; an existing file is then left as it was.
bool ExportXlsx(const RecordingStore& store, int unitSetup, const std::filesystem::path& path);

}  // namespace nivarel
