#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "library/night_library.h"
#include "store/write_result.h"
#include "views/patient_report_page.h"

namespace nivarel::app {

// A night of the library as the Nights table and the report show it.
views::NightRow RowOfNight(const LibraryNight& night);

// The patient and their nights as the report shows them; nullopt when the library has no such
// patient.
std::optional<views::PatientReport> LoadPatientReport(const NightLibrary& library,
                                                      std::int64_t patientId);

// The patient report as a PDF on A4 paper, written whole through the checked write path. False
// when it could not be drawn or written.
WriteResult WritePatientReport(const views::PatientReport& report,
                               const std::filesystem::path& path);

}  // namespace nivarel::app
