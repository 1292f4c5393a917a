#include "export/xls_export.h"

#include <string>

#include "export/compound_file.h"
#include "export/workbook_layout.h"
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
  kLabel = 0x0204,
  kWindow2 = 0x023E,
  kStyle = 0x0293,
  kBof = 0x0809,
};

constexpr std::uint16_t kCodePageUtf16 = 1200;
constexpr std::uint16_t kCellXf = 15;  // the first 15 formats are the style formats
constexpr int kFontRecords = 4;        // font index 4 does not exist in this format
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

ByteWriter Xf(bool style) {
  ByteWriter body;
  body.U16(0);                        // font
  body.U16(0);                        // number format: General
  body.U16(style ? 0xFFF5 : 0x0001);  // locked; a style format has no parent
  body.U8(0x20);                      // bottom aligned
  body.U8(0);                         // no rotation
  body.U8(0);                         // no indent
  body.U8(style ? 0xF4 : 0x00);       // a style format defines every attribute group
  body.U32(0);                        // no borders
  body.U32(0);                        // no border colours, no fill
  body.U16(0x20C0);                   // default pattern colours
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
  for (int i = 0; i < kCellXf; ++i) Record(out, kXf, Xf(true));
  Record(out, kXf, Xf(false));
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

// Turns each cell into a text cell record appended to the workbook stream.
class LabelWriter : public WorkbookCellSink {
 public:
  explicit LabelWriter(CompoundFileWriter& stream) : stream_(stream) {}

  void Cell(int row, int column, std::string_view text) override {
    record_.bytes().clear();
    body_.bytes().clear();
    body_.U16(static_cast<std::uint16_t>(row));
    body_.U16(static_cast<std::uint16_t>(column));
    body_.U16(kCellXf);
    UnicodeString(body_, text, false);
    Record(record_, kLabel, body_);
    stream_.Append(record_.bytes());
  }

 private:
  CompoundFileWriter& stream_;
  ByteWriter body_;
  ByteWriter record_;
};

}  // namespace

bool ExportXls(const Recording& recording, int unitSetup, const std::filesystem::path& path) {
  auto file = OutputFile::Create(path);
  if (!file) return false;
  CompoundFileWriter stream(*file);
  stream.Append(Globals());
  stream.Append(SheetStart(WorkbookExtentOf(static_cast<int>(recording.samples.size()))));
  LabelWriter labels(stream);
  EmitWorkbookCells(recording, unitSetup, labels);
  stream.Append(SheetEnd());
  return stream.Finish("Workbook") && file->Commit();
}

}  // namespace nivarel
