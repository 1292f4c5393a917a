#include "export/workbook_layout.h"

#include <algorithm>
#include <cstdio>

#include "export/patient_text.h"
#include "store/sample_time_text.h"
#include "store/text_encoding.h"

namespace nivarel {
namespace {

constexpr int kBlockColumns = 6;
constexpr int kHeadingRow = 3;

int HeadingBlocks(int sampleCount) {
  return sampleCount / kWorkbookBlockRows + 1;
}

void EmitText(WorkbookCellSink& sink, int row, int column, const char* format, int a, int b = 0,
              int c = 0) {
  char text[48];
  const int length = std::snprintf(text, sizeof text, format, a, b, c);
  sink.Cell(row, column, std::string_view(text, static_cast<std::size_t>(length)));
}

void EmitSample(WorkbookCellSink& sink, int row, int column, int k, const SampleRecord& s) {
  EmitText(sink, row, column, "%d", k + 1);
  sink.Cell(row, column + 1, SampleMonthDayYearText(s));
  sink.Cell(row, column + 2, SampleUnpaddedTimeText(s));
  EmitText(sink, row, column + 3, "%d", s.bySpo2);
  EmitText(sink, row, column + 4, "%d", s.byPulseRate);
}

}  // namespace

WorkbookExtent WorkbookExtentOf(int sampleCount) {
  const int sampleRows = std::min(sampleCount, kWorkbookBlockRows);
  return WorkbookExtent{
      .lastRow = kWorkbookFirstSampleRow + sampleRows - 1,
      .lastColumn = std::max(5, kBlockColumns * (HeadingBlocks(sampleCount) - 1) + 4),
  };
}

void EmitWorkbookCells(const Recording& recording, int unitSetup, WorkbookCellSink& sink) {
  const PatientRecord& patient = recording.patient;
  const std::string_view headings[] = {"PatId", "Name", "Gender", "Age", "Height", "Weight"};
  for (int column = 0; column < 6; ++column) sink.Cell(0, column, headings[column]);
  const std::string values[] = {std::to_string(patient.nId),
                                TextAsUtf8(FieldText(patient.szName)),
                                std::string(GenderText(patient)),
                                std::to_string(patient.nAge),
                                HeightText(patient, unitSetup),
                                WeightText(patient, unitSetup)};
  for (int column = 0; column < 6; ++column) sink.Cell(1, column, values[column]);

  const int count = static_cast<int>(recording.samples.size());
  const std::string_view sampleHeadings[] = {"Num", "Date", "Time", "SpO2", "PR"};
  for (int block = 0; block < HeadingBlocks(count); ++block) {
    for (int i = 0; i < 5; ++i) {
      sink.Cell(kHeadingRow, kBlockColumns * block + i, sampleHeadings[i]);
    }
  }
  const int sampleRows = std::min(count, kWorkbookBlockRows);
  for (int offset = 0; offset < sampleRows; ++offset) {
    const int row = kWorkbookFirstSampleRow + offset;
    for (int k = offset, block = 0; k < count; k += kWorkbookBlockRows, ++block) {
      EmitSample(sink, row, kBlockColumns * block, k,
                 recording.samples[static_cast<std::size_t>(k)]);
    }
  }
}

}  // namespace nivarel
