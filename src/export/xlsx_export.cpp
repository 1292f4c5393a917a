#include "export/xlsx_export.h"

#include <xlsxwriter.h>

#include <memory>
#include <string>

#include "export/workbook_layout.h"
#include "store/output_file.h"

namespace nivarel {
namespace {

constexpr lxw_col_t kLastXlsxColumn = 16383;

class WorksheetWriter : public WorkbookCellSink {
 public:
  explicit WorksheetWriter(lxw_worksheet* sheet) : sheet_(sheet) {}

  void Cell(int row, int column, std::string_view text) override {
    text_.assign(text);
    const lxw_error error =
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               text_.c_str(), nullptr);
    ok_ = ok_ && error == LXW_NO_ERROR;
  }

  bool ok() const { return ok_; }

 private:
  lxw_worksheet* sheet_;
  std::string text_;
  bool ok_ = true;
};

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

}  // namespace

bool ExportXlsx(const Recording& recording, int unitSetup, const std::filesystem::path& path) {
  auto file = OutputFile::Create(path);
  if (!file) return false;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
      workbook_new_opt(file->temporaryPath().c_str(), &options));
  if (!workbook) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
  if (!sheet || worksheet_set_column(sheet, 0, kLastXlsxColumn, kWorkbookColumnWidth, nullptr) !=
                    LXW_NO_ERROR) {
    return false;
  }
  WorksheetWriter cells(sheet);
  EmitWorkbookCells(recording, unitSetup, cells);
  const bool closed = workbook_close(workbook.release()) == LXW_NO_ERROR;
  return cells.ok() && closed && file->Commit();
}

}  // namespace nivarel
