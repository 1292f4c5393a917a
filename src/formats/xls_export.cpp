#include "formats/xls_export.h"

#include <string>

#include "formats/compound_file.h"
#include "formats/workbook_layout.h"
#include "store/byte_io.h"
#include "store/text_encoding.h"

namespace nivarel {
namespace {

// Record types of the workbook stream.
enum RecordType : std::uint16_t {
  kEof = 0x000A,
  kFont = 0x0031,
  kWindow1 = 0x003D,
  kCodePage = 0x0042,
  kColInfo = 0x007D,
  kBoundSheet = 0x0085,
  kXf = 0x00E0,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kRk = 0x027E,
  kFormat = 0x041E,
  kWindow2 = 0x023E,
  kStyle = 0x0293,
  kBof = 0x0809,
};

constexpr std::uint16_t kCodePageUtf16 = 1200;
constexpr std::uint16_t kCellXf = 15;  // the first 15 formats are the style formats
constexpr std::uint16_t kDateXf = 16;
constexpr std::uint16_t kTimeXf = 17;
// Number formats of a workbook's own start at 164; the ones below are built in.
constexpr std::uint16_t kDateFormatIndex = 164;
constexpr std::uint16_t kTimeFormatIndex = 165;
constexpr double kSecondsPerDay = 86400;
// An RK value keeps a whole number in 30 bits with its sign.
constexpr int kSmallestRk = -(1 << 29);
constexpr int kLargestRk = (1 << 29) - 1;
constexpr int kFontRecords = 4;  // font index 4 does not exist in this format
constexpr int kLastColumn = 255;

// The width of 10 characters of the default font in 1/256 of a character, with the cell padding
// that spreadsheet programs add to a width set by the user.
constexpr std::uint16_t kColumnWidthUnits = (kWorkbookColumnWidth * 7 + 5) * 256 / 7;

void Record(ByteWriter& out, std::uint16_t type, const ByteWriter& body) {
  out.U16(type);
  out.U16(static_cast<std::uint16_t>(body.bytes().size()));
  out.Bytes(body.bytes().data(), body.bytes().size());
}

ByteWriter Bof(std::uint16_t substream) {
  ByteWriter body;
  body.U16(0x0600);  // BIFF8
  body.U16(substream);
  body.U16(0x0DBB);  // build
  body.U16(0x07CC);  // year
  body.U32(0x00000041);
  body.U32(0x00000006);
  return body;
}

// A string with a 1-byte (short) or 2-byte character count, 8-bit when every character allows.
void UnicodeString(ByteWriter& out, std::string_view utf8, bool shortCount) {
  const std::u16string units = Utf8ToUtf16(utf8);
  bool wide = false;
  for (const char16_t c : units) wide = wide || c > 0xFF;
  if (shortCount) {
    out.U8(static_cast<std::uint8_t>(units.size()));
  } else {
    out.U16(static_cast<std::uint16_t>(units.size()));
  }
  out.U8(wide ? 1 : 0);
  for (const char16_t c : units) {
    if (wide) {
      out.U16(c);
    } else {
      out.U8(static_cast<std::uint8_t>(c));
    }
  }
}

ByteWriter Font() {
  ByteWriter body;
  body.U16(200);     // 10 points, in twips
  body.U16(0);       // plain
  body.U16(0x7FFF);  // automatic colour
  body.U16(400);     // normal weight
  body.U16(0);       // no super- or subscript
  body.U8(0);        // no underline
  body.U8(0);        // family
  body.U8(0);        // character set
  body.U8(0);
  UnicodeString(body, "Arial", true);
  return body;
}

ByteWriter NumberFormat(std::uint16_t index, std::string_view code) {
  ByteWriter body;
  body.U16(index);
  UnicodeString(body, code, false);
  return body;
}

// `numberFormat` 0 is General.
ByteWriter Xf(bool style, std::uint16_t numberFormat = 0) {
  ByteWriter body;
  body.U16(0);  // font
  body.U16(numberFormat);
  body.U16(style ? 0xFFF5 : 0x0001);  // locked; a style format has no parent
  body.U8(0x20);                      // bottom aligned
  body.U8(0);                         // no rotation
  body.U8(0);                         // no indent
  // A style format defines every attribute group; a cell format names the groups in which it
  // differs from its style (0x04: the number format).
  body.U8(style ? 0xF4 : (numberFormat != 0 ? 0x04 : 0x00));
  body.U32(0);       // no borders
  body.U32(0);       // no border colours, no fill
  body.U16(0x20C0);  // default pattern colours
  return body;
}

// The workbook globals, then the offset of the sheet's first record in the stream.
std::vector<std::uint8_t> Globals() {
  ByteWriter out;
  Record(out, kBof, Bof(0x0005));
  ByteWriter codePage;
  codePage.U16(kCodePageUtf16);
  Record(out, kCodePage, codePage);
  ByteWriter window;
  for (const std::uint16_t v : {0, 0, 0x3A5C, 0x23BE, 0x0038, 0, 0, 1, 0x0258}) window.U16(v);
  Record(out, kWindow1, window);
  for (int i = 0; i < kFontRecords; ++i) Record(out, kFont, Font());
  Record(out, kFormat, NumberFormat(kDateFormatIndex, kWorkbookDateFormat));
  Record(out, kFormat, NumberFormat(kTimeFormatIndex, kWorkbookTimeFormat));
  for (int i = 0; i < kCellXf; ++i) Record(out, kXf, Xf(true));
  Record(out, kXf, Xf(false));
  Record(out, kXf, Xf(false, kDateFormatIndex));
  Record(out, kXf, Xf(false, kTimeFormatIndex));
  ByteWriter style;
  style.U16(0x8000);  // built-in style of format 0
  style.U8(0);        // Normal
  style.U8(0xFF);
  Record(out, kStyle, style);
  ByteWriter sheet;
  const std::size_t sheetOffsetAt = out.bytes().size() + 4;
  sheet.U32(0);  // patched below
  sheet.U8(0);   // visible
  sheet.U8(0);   // worksheet
  UnicodeString(sheet, "Sheet1", true);
  Record(out, kBoundSheet, sheet);
  Record(out, kEof, ByteWriter());
  const auto sheetOffset = static_cast<std::uint32_t>(out.bytes().size());
  for (int i = 0; i < 4; ++i) {
    out.bytes()[sheetOffsetAt + i] = static_cast<std::uint8_t>(sheetOffset >> (8 * i));
  }
  return out.bytes();
}

std::vector<std::uint8_t> SheetStart(const WorkbookExtent& extent) {
  ByteWriter out;
  Record(out, kBof, Bof(0x0010));
  ByteWriter columns;
  columns.U16(0);
  columns.U16(kLastColumn);
  columns.U16(kColumnWidthUnits);
  columns.U16(kCellXf);
  columns.U16(0);  // visible, not collapsed
  columns.U16(0);
  Record(out, kColInfo, columns);
  ByteWriter dimensions;
  dimensions.U32(0);
  dimensions.U32(static_cast<std::uint32_t>(extent.lastRow + 1));
  dimensions.U16(0);
  dimensions.U16(static_cast<std::uint16_t>(extent.lastColumn + 1));
  dimensions.U16(0);
  Record(out, kDimensions, dimensions);
  return out.bytes();
}

std::vector<std::uint8_t> SheetEnd() {
  ByteWriter out;
  ByteWriter window;
  window.U16(0x06B6);  // grid, headers, zeros, outline symbols; selected and shown
  window.U16(0);       // top row
  window.U16(0);       // left column
  window.U16(64);      // default grid colour
  window.U16(0);
  window.U16(0);  // zoom of page break preview: default
  window.U16(0);  // zoom: default
  window.U32(0);
  Record(out, kWindow2, window);
  Record(out, kEof, ByteWriter());
  return out.bytes();
}

// Turns each cell into a cell record appended to the workbook stream: text as a label, whole
// numbers and dates as RK values (a 30-bit integer, shifted left by two, flag 0x02), times of day
// as an 8-byte floating-point number.
class CellWriter : public WorkbookCellSink {
 public:
  explicit CellWriter(CompoundFileWriter& stream) : stream_(stream) {}

  void Text(int row, int column, std::string_view text) override {
    Start(row, column, kCellXf);
    UnicodeString(body_, text, false);
    Finish(kLabel);
  }
  void Number(int row, int column, int value) override {
    if (value >= kSmallestRk && value <= kLargestRk) {
      Rk(row, column, kCellXf, value);
    } else {
      Start(row, column, kCellXf);
      body_.F64(value);
      Finish(kNumber);
    }
  }
  void Date(int row, int column, int serialDay) override { Rk(row, column, kDateXf, serialDay); }
  void Time(int row, int column, int secondOfDay) override {
    Start(row, column, kTimeXf);
    body_.F64(secondOfDay / kSecondsPerDay);
    Finish(kNumber);
  }

 private:
  void Start(int row, int column, std::uint16_t xf) {
    record_.bytes().clear();
    body_.bytes().clear();
    body_.U16(static_cast<std::uint16_t>(row));
    body_.U16(static_cast<std::uint16_t>(column));
    body_.U16(xf);
  }
  void Rk(int row, int column, std::uint16_t xf, int value) {
    Start(row, column, xf);
    body_.U32(static_cast<std::uint32_t>(value) << 2 | 0x02);
    Finish(kRk);
  }
  void Finish(std::uint16_t type) {
    Record(record_, type, body_);
    stream_.Append(record_.bytes());
  }

  CompoundFileWriter& stream_;
  ByteWriter body_;
  ByteWriter record_;
};

}  // namespace

WriteResult ExportXls(const Recording& recording, int unitSetup, const std::filesystem::path& path,
                      const ProgressReport& progress) {
  auto file = OutputFile::Create(path);
  if (!file.ok()) return file.result();
  CompoundFileWriter stream(file);
  stream.Append(Globals());
  stream.Append(SheetStart(WorkbookExtentOf(static_cast<int>(recording.samples.size()))));
  CellWriter cells(stream);
  EmitWorkbookCells(recording, unitSetup, cells, progress);
  stream.Append(SheetEnd());
  stream.Finish("Workbook");
  return file.Commit();
}

}  // namespace nivarel
