#include "app/patient_report.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPdfWriter>
#include <cerrno>

#include "app/page_render.h"

namespace nivarel::app {

views::NightRow RowOfNight(const LibraryNight& night) {
  return views::MakeNightRow(night.start, night.samples,
                             [&](std::string_view name) { return night.Figure(name); });
}

std::optional<views::PatientReport> LoadPatientReport(const NightLibrary& library,
                                                      std::int64_t patientId) {
  const auto patient = library.FindPatient(patientId);
  if (!patient) return std::nullopt;
  views::PatientReport report{
      patient->name, patient->dateOfBirth, patient->recordNumber, patient->note, {}};
  for (const LibraryNight& night : library.Nights(patientId)) {
    report.nights.push_back(RowOfNight(night));
  }
  return report;
}

WriteResult WritePatientReport(const views::PatientReport& report,
                               const std::filesystem::path& path) {
  QByteArray bytes;
  QBuffer pdf(&bytes);
  // The document is made in memory, which fails only for want of it.
  if (!pdf.open(QIODevice::WriteOnly)) return WriteResult::Failure(ENOMEM);
  bool painted = false;
  {
    QPdfWriter writer(&pdf);
    writer.setPageLayout(ReportSheetLayout());
    QtFontBook fonts;
    const int pages = views::PatientReportPageCount(report, PaperRect(writer));
    painted = PaintPaperPages(
        writer, fonts, pages, [](int) { return QPageLayout::Portrait; },
        [&](views::Canvas& canvas, const views::Rect& paper, int index) {
          views::DrawPatientReportPage(canvas, paper, report, index);
        });
  }
  pdf.close();
  if (!painted) return WriteResult::Failure(ENOMEM);
  return WriteFileBytes(path, bytes);
}

}  // namespace nivarel::app
