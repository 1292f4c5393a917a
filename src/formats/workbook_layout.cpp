/*
 * Lays out the workbook export as cells handed to a WorkbookCellSink. Patient headings and values
 * go in rows 0 and 1, and row 3 repeats five sample headings for each block. Samples fill
 * kWorkbookBlockRows rows, then continue in the next block six columns to the right. Dates and
 * times go as spreadsheet day numbers and seconds of the day when valid, as text otherwise.
 */
#include "formats/workbook_layout.h"

#include <algorithm>

#include "formats/patient_text.h"
#include "store/sample_time_text.h"
#include "store/text_encoding.h"

namespace nivarel {
namespace {

constexpr int kBlockColumns = 6;
constexpr int kHeadingRow = 3;

// One block more than the full ones, so no samples still gives one block of headings, and a count
// that is an exact multiple gets an extra empty heading block.
int HeadingBlocks(int sampleCount) {
  return sampleCount / kWorkbookBlockRows + 1;
}

constexpr int kFirstYear = 2000;  // the year a year byte of 0 stands for

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
int DaysFromEpoch(int year, int month, int day) {
  // January and February count as months 10 and 11 of the year before, so a leap day falls at the
  // end of a year. For 1970-01-01 this gives era 4, yearOfEra 369, dayOfYear 306 and dayOfEra
  // 135080, and 584388 + 135080 - 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const int era = year / 400;  // years here are never negative
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Spreadsheets count days from 1899-12-30, 25569 days before 1970-01-01.
constexpr int kSpreadsheetDayOfEpoch = 25569;

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Every fourth year is leap, except centuries not divisible by 400.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Columns from `column`: 1-based number, date, time, SpO2, pulse. The sixth column of the block
// stays empty.
void EmitSample(WorkbookCellSink& sink, int row, int column, int k, const SampleRecord& s) {
  sink.Number(row, column, k + 1);
  if (const int day = SpreadsheetDay(s); day >= 0) {
    sink.Date(row, column + 1, day);
  } else {
    sink.Text(row, column + 1, SampleMonthDayYearText(s));
  }
  if (const int second = SecondOfDay(s); second >= 0) {
    sink.Time(row, column + 2, second);
  } else {
    sink.Text(row, column + 2, SampleUnpaddedTimeText(s));
  }
  sink.Number(row, column + 3, s.bySpo2);
  sink.Number(row, column + 4, s.byPulseRate);
}

}  // namespace

int SpreadsheetDay(const SampleRecord& s) {
  // 2000-01-01 gives 10957 + 25569 = 36526. A month or day out of range gives -1, and the date is
  // then written as text.
  const int year = kFirstYear + s.byYear;
  if (s.byMonth < 1 || s.byMonth > 12 || s.byDay < 1 || s.byDay > DaysInMonth(year, s.byMonth)) {
    return -1;
  }
  return DaysFromEpoch(year, s.byMonth, s.byDay) + kSpreadsheetDayOfEpoch;
}

int SecondOfDay(const SampleRecord& s) {
  if (s.byHour > 23 || s.byMinute > 59 || s.bySecond > 59) return -1;
  // 22:48:36 gives (22 * 60 + 48) * 60 + 36 = 82116.
  return (s.byHour * 60 + s.byMinute) * 60 + s.bySecond;
}

WorkbookExtent WorkbookExtentOf(int sampleCount) {
  // The last block's pulse column is 6 * (blocks - 1) + 4. At least 5 keeps the six patient
  // columns in the extent.
  const int sampleRows = std::min(sampleCount, kWorkbookBlockRows);
  return WorkbookExtent{
      .lastRow = kWorkbookFirstSampleRow + sampleRows - 1,
      .lastColumn = std::max(5, kBlockColumns * (HeadingBlocks(sampleCount) - 1) + 4),
  };
}

void EmitWorkbookCells(const Recording& recording, int unitSetup, WorkbookCellSink& sink,
                       const ProgressReport& progress) {
  const PatientRecord& patient = recording.patient;
  const std::string_view headings[] = {"PatId", "Name", "Gender", "Age", "Height", "Weight"};
  for (int column = 0; column < 6; ++column) sink.Text(0, column, headings[column]);
  sink.Number(1, 0, patient.nId);
  sink.Text(1, 1, TextAsUtf8(FieldText(patient.szName)));
  sink.Text(1, 2, GenderText(patient));
  sink.Number(1, 3, patient.nAge);
  sink.Text(1, 4, HeightText(patient, unitSetup));
  sink.Text(1, 5, WeightText(patient, unitSetup));

  const int count = static_cast<int>(recording.samples.size());
  const std::string_view sampleHeadings[] = {"Num", "Date", "Time", "SpO2", "PR"};
  for (int block = 0; block < HeadingBlocks(count); ++block) {
    for (int i = 0; i < 5; ++i) {
      sink.Text(kHeadingRow, kBlockColumns * block + i, sampleHeadings[i]);
    }
  }
  const int sampleRows = std::min(count, kWorkbookBlockRows);
  for (int offset = 0; offset < sampleRows; ++offset) {
    const int row = kWorkbookFirstSampleRow + offset;
    // Sample k lands in row kWorkbookFirstSampleRow + k % kWorkbookBlockRows of block k /
    // kWorkbookBlockRows, so each row is written across all blocks at once.
    for (int k = offset, block = 0; k < count; k += kWorkbookBlockRows, ++block) {
      EmitSample(sink, row, kBlockColumns * block, k,
                 recording.samples[static_cast<std::size_t>(k)]);
    }
    // Progress is reported once per row, out of the rows the first block fills.
    if (progress) progress(offset + 1, sampleRows);
  }
}

}  // namespace nivarel
