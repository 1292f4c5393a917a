#pragma once

#include <string>
#include <vector>

#include "views/canvas.h"
#include "views/night_rows.h"

namespace nivarel::views {

struct PatientReport {
  std::string name;
  std::string dateOfBirth;
  std::string recordNumber;
  std::string note;
  std::vector<NightRow> nights;  // by date
};

// Page 1: the patient, the charts of ODI4, T90 and nadir across the nights' dates (a night a
// point, a day without a night a gap, the ODI cut-offs 5, 15 and 30 drawn); then the table of the
// nights over as many pages as it needs. Every page is framed as the night report's are: the
// patient's identification line at the top, "page x of y" at the foot.
int PatientReportPageCount(const PatientReport& report, const Rect& paper);
void DrawPatientReportPage(Canvas& canvas, const Rect& paper, const PatientReport& report,
                           int index);

}  // namespace nivarel::views
