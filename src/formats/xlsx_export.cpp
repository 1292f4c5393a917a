#include "formats/xlsx_export.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "formats/workbook_layout.h"
#include "store/output_file.h"

namespace nivarel {
namespace {

constexpr lxw_col_t kLastXlsxColumn = 16383;

constexpr double kDaySeconds = 86400;

class WorksheetWriter : public WorkbookCellSink {
 public:
  // The formats belong to the workbook of `sheet`; null when they could not be made.
  WorksheetWriter(lxw_worksheet* sheet, lxw_format* dateFormat, lxw_format* timeFormat)
      : sheet_(sheet), dateFormat_(dateFormat), timeFormat_(timeFormat) {}

  void Text(int row, int column, std::string_view text) override {
    text_.assign(text);
    Check(worksheet_write_string(sheet_, Row(row), Column(column), text_.c_str(), nullptr));
  }
  void Number(int row, int column, int value) override {
    Check(worksheet_write_number(sheet_, Row(row), Column(column), value, nullptr));
  }
  void Date(int row, int column, int serialDay) override {
    Check(worksheet_write_number(sheet_, Row(row), Column(column), serialDay, dateFormat_));
  }
  void Time(int row, int column, int secondOfDay) override {
    Check(worksheet_write_number(sheet_, Row(row), Column(column), secondOfDay / kDaySeconds,
                                 timeFormat_));
  }

  bool ok() const { return ok_ && dateFormat_ && timeFormat_; }

 private:
  static lxw_row_t Row(int row) { return static_cast<lxw_row_t>(row); }
  static lxw_col_t Column(int column) { return static_cast<lxw_col_t>(column); }
  void Check(lxw_error error) { ok_ = ok_ && error == LXW_NO_ERROR; }

  lxw_worksheet* sheet_;
  lxw_format* dateFormat_;
  lxw_format* timeFormat_;
  std::string text_;
  bool ok_ = true;
};

lxw_format* NumberFormat(lxw_workbook* workbook, const char* code) {
  lxw_format* format = workbook_add_format(workbook);
  if (format) format_set_num_format(format, code);
  return format;
}

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

}  // namespace

WriteResult ExportXlsx(const Recording& recording, int unitSetup, const std::filesystem::path& path,
                       const ProgressReport& progress) {
  auto file = OutputFile::Create(path);
  if (!file.ok()) return file.result();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // The library stages the sheet in files of its own, written without checks. Staged beside the
  // target they share its disk, so a disk that fills up also fails the checked writes of the
  // workbook itself; and the staged rows' stream is checked below.
  std::string stagingFolder = file.temporaryPath().parent_path().string();
  options.tmpdir = stagingFolder.data();
  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
      workbook_new_opt(file.temporaryPath().c_str(), &options));
  if (!workbook) return WriteResult::Failure(errno);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
  if (!sheet || worksheet_set_column(sheet, 0, kLastXlsxColumn, kWorkbookColumnWidth, nullptr) !=
                    LXW_NO_ERROR) {
    return WriteResult::Failure(ENOMEM);
  }
  WorksheetWriter cells(sheet, NumberFormat(workbook.get(), kWorkbookDateFormat),
                        NumberFormat(workbook.get(), kWorkbookTimeFormat));
  EmitWorkbookCells(recording, unitSetup, cells, progress);
  FILE* staged = sheet->optimize_tmpfile;
  const bool stagedWhole = !staged || (std::fflush(staged) == 0 && !std::ferror(staged));
  const bool closed = workbook_close(workbook.release()) == LXW_NO_ERROR;
  if (!cells.ok() || !stagedWhole || !closed) return WriteResult::Failure(errno);
  return file.Commit();
}

}  // namespace nivarel
