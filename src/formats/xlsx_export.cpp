/*
 * Builds an Office Open XML workbook as a zip archive. The fixed parts (content types,
 * relationships, workbook, styles and document properties) each go in whole through AddPart, while
 * the worksheet part is streamed. ExportXlsx opens the sheet entry, and SheetXml, acting as the
 * WorkbookCellSink of EmitWorkbookCells, buffers each cell's XML and passes it to the open entry
 * once the buffer reaches kSheetChunk. SheetXml::Finish closes the sheet and flushes the rest
 * before EndEntry. Styles defines cell styles 1 and 2, which Date and Time cells name with s="1"
 * and s="2".
 */
#include "formats/xlsx_export.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <string>

#include "formats/workbook_layout.h"
#include "formats/zip_writer.h"
#include "store/output_file.h"

namespace nivarel {
namespace {

// Time cells hold a fraction of a day: 43200 seconds is written as 0.5.
constexpr double kDaySeconds = 86400;
// The sheet's text goes to the archive in pieces of about this size.
constexpr std::size_t kSheetChunk = 1 << 16;

// Stands at the start of every part, both those from AddPart and the sheet's own XML.
constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Each Override PartName must match an entry name that ExportXlsx adds; the rels and xml defaults
// cover the remaining entries.
constexpr std::string_view kContentTypes =
    "<Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "</Types>";

// The package root's relationships lead a reader to the workbook and to the two property parts.
constexpr std::string_view kPackageRelations =
    "<Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
    "metadata/"
    "core-properties\" Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/"
    "extended-properties\" Target=\"docProps/app.xml\"/>"
    "</Relationships>";

// rId1 here is the id that the sheet element in kWorkbook names with r:id, so the two must stay in
// step.
constexpr std::string_view kWorkbookRelations =
    "<Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

// Holds one sheet, Sheet1, the same name that kAppProperties lists under TitlesOfParts.
constexpr std::string_view kWorkbook =
    "<workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships\">"
    "<bookViews><workbookView/></bookViews>"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
    "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>"
    "</workbook>";

// HeadingPairs counts one worksheet and TitlesOfParts names it; both must agree with the sheets of
// kWorkbook.
constexpr std::string_view kAppProperties =
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "docPropsVTypes\">"
    "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity>"
    "<ScaleCrop>false</ScaleCrop>"
    "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\">"
    "<vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
    "<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
    "<TitlesOfParts><vt:vector size=\"1\" "
    "baseType=\"lpstr\"><vt:lpstr>Sheet1</vt:lpstr>"
    "</vt:vector></TitlesOfParts>"
    "<LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
    "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</"
    "AppVersion>"
    "</Properties>";

// Cell style 1 shows a date, style 2 a time of day; style 0 is the plain default.
std::string Styles() {
  // numFmt 164 and 165 carry the layout's date and time codes, and cellXfs entries 1 and 2 apply
  // them. The codes are inserted unescaped, so they must hold no quote, ampersand or angle
  // bracket.
  return std::string(
             "<styleSheet "
             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
             "main\">"
             "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"") +
         kWorkbookDateFormat + "\"/><numFmt numFmtId=\"165\" formatCode=\"" + kWorkbookTimeFormat +
         "\"/></numFmts>"
         "<fonts count=\"1\"><font><sz val=\"11\"/><name "
         "val=\"Calibri\"/><family val=\"2\"/>"
         "</font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders "
         "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></"
         "border>"
         "</borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
         "fillId=\"0\" borderId=\"0\"/>"
         "</cellStyleXfs>"
         "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
         "borderId=\"0\" "
         "xfId=\"0\"/>"
         "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
         "xfId=\"0\" "
         "applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
         "xfId=\"0\" "
         "applyNumberFormat=\"1\"/></cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
         "builtinId=\"0\"/>"
         "</cellStyles><dxfs count=\"0\"/>"
         "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
         "defaultPivotStyle=\"PivotStyleLight16\"/>"
         "</styleSheet>";
}

// The document's creation time, in UTC as the format wants it: 2026-12-15T00:45:06Z.
std::string CoreProperties(std::time_t now) {
  // The trailing Z of the stamp marks the broken-down time as UTC.
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // 32 bytes hold the 20 characters of a stamp with a four-digit year, plus its terminator.
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // The same stamp serves as both the created and the modified time.
  return std::string(
             "<cp:coreProperties "
             "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
             "metadata/"
             "core-properties\" "
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
             "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
             "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
             "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
             "<dcterms:created xsi:type=\"dcterms:W3CDTF\">") +
         when + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + when +
         "</dcterms:modified></cp:coreProperties>";
}

// "A" for column 0, "Z" for 25, "AA" for 26.
std::string ColumnName(int column) {
  std::string name;
  // This is base 26 with no zero digit: subtracting 1 before each step makes 26 yield Z instead of
  // a carry. Column 27 gives n=28, (27%26)=1 'B', then n=27/26=1 'A', so "AB".
  for (int n = column + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

// Rows are 0-based for callers and 1-based in the name: CellName(4, 2) is "C5".
std::string CellName(int row, int column) {
  return ColumnName(column) + std::to_string(row + 1);
}

// Text as XML character data. Control characters XML cannot hold take the format's own escape,
// _x0001_.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    // The cast is needed because char may be signed, and then UTF-8 bytes of 0x80 and above would
    // compare below 0x20; as unsigned they pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "_x00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      out += '_';
    } else {
      out += c;
    }
  }
}

// Tells Text whether the t element needs xml:space="preserve" so that whitespace at either end of
// the text is kept.
bool HasOuterSpace(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  return !text.empty() && (space(text.front()) || space(text.back()));
}

// The worksheet part, written into the archive's current entry as the cells come, row by row.
class SheetXml : public WorkbookCellSink {
 public:
  // Only fills xml_; nothing reaches zip_ until Pass or Finish, so the zip entry must already be
  // open by the first of those calls.
  SheetXml(ZipWriter& zip, const WorkbookExtent& extent) : zip_(zip) {
    // For an extent of 0,0 the reference is just "A1", not "A1:A1".
    const std::string last = CellName(extent.lastRow, extent.lastColumn);
    xml_ += kXmlDeclaration;
    xml_ +=
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\">"
        "<dimension ref=\"";
    xml_ += last == "A1" ? last : "A1:" + last;
    xml_ +=
        "\"/><sheetViews><sheetView tabSelected=\"1\" "
        "workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" "
        "max=\"16384\" width=\"";
    // A single col element spanning columns 1 to 16384 gives every column of the sheet the same
    // width.
    xml_ += ColumnWidth();
    xml_ += "\" customWidth=\"1\"/></cols><sheetData>";
  }

  void Text(int row, int column, std::string_view text) override {
    // No row is opened either, so a row whose cells are all empty text does not appear in the XML.
    if (text.empty()) return;  // an empty text is no cell
    BeginCell(row, column);
    // BeginCell leaves the r attribute's quote open; this string closes it before adding the type.
    xml_ += HasOuterSpace(text) ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                : "\" t=\"inlineStr\"><is><t>";
    AppendEscaped(xml_, text);
    xml_ += "</t></is></c>";
    Pass();
  }
  // Number cells carry no s attribute, so they take style 0, the General format.
  void Number(int row, int column, int value) override {
    Value(row, column, "", std::to_string(value));
  }
  void Date(int row, int column, int serialDay) override {
    Value(row, column, "\" s=\"1", std::to_string(serialDay));
  }
  void Time(int row, int column, int secondOfDay) override {
    // As many digits as a double holds, written the same under any locale.
    char digits[32];
    // to_chars ignores the locale, and general with 16 digits keeps the day fraction as precise as
    // the double: 21600 seconds gives "0.25".
    const auto end = std::to_chars(digits, digits + sizeof digits, secondOfDay / kDaySeconds,
                                   std::chars_format::general, 16)
                         .ptr;
    Value(row, column, "\" s=\"2", std::string(digits, end));
  }

  // Must run once, after the last cell and before the zip entry ends. It closes the open row, if
  // any cell came at all, and flushes whatever remains buffered.
  void Finish() {
    if (openRow_ >= 0) xml_ += "</row>";
    xml_ +=
        "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
        "bottom=\"0.75\" "
        "header=\"0.3\" footer=\"0.3\"/></worksheet>";
    zip_.Append(xml_);
    xml_.clear();
  }

 private:
  // A width of kWorkbookColumnWidth characters as spreadsheets store it: the characters' pixels (7
  // each plus 5 of padding) back in character widths, cut to 256ths: 10.7109375.
  static std::string ColumnWidth() {
    const int pixels = kWorkbookColumnWidth * 7 + 5;
    // 10 * 7 + 5 = 75 pixels; 75 * 256 / 7 = 2742.86 is truncated to 2742, and 2742 / 256 =
    // 10.7109375.
    const double width = static_cast<int>(pixels * 256.0 / 7) / 256.0;
    char digits[32];
    // With no format given, to_chars writes the shortest form that reads back the same value.
    const auto end = std::to_chars(digits, digits + sizeof digits, width).ptr;
    return std::string(digits, end);
  }

  // Relies on cells arriving in row order: a row is opened when its first cell arrives and closed
  // when a later row starts.
  void BeginCell(int row, int column) {
    if (row != openRow_) {
      if (openRow_ >= 0) xml_ += "</row>";
      xml_ += "<row r=\"" + std::to_string(row + 1) + "\">";
      openRow_ = row;
    }
    // The reference's quote stays open so the caller can add a type or style before closing the
    // tag.
    xml_ += "<c r=\"" + CellName(row, column);
  }

  // `style` closes the reference's quote and adds the style attribute; empty for none.
  void Value(int row, int column, std::string_view style, const std::string& value) {
    BeginCell(row, column);
    xml_ += style;
    xml_ += "\"><v>" + value + "</v></c>";
    Pass();
  }

  // Flushing only at kSheetChunk or beyond keeps memory near one chunk plus one cell, however long
  // the recording.
  void Pass() {
    if (xml_.size() < kSheetChunk) return;
    zip_.Append(xml_);
    xml_.clear();
  }

  // Not owned; it must outlive the sheet and have the sheet entry open.
  ZipWriter& zip_;
  std::string xml_;
  // The row whose element is open in xml_, or -1 before the first cell.
  int openRow_ = -1;
};

// Each fixed part is a whole entry, begun, filled and ended in one AddEntry call.
void AddPart(ZipWriter& zip, std::string_view name, std::string_view xml) {
  zip.AddEntry(name, std::string(kXmlDeclaration) + std::string(xml));
}

}  // namespace

// The order matters: the sheet entry is begun before SheetXml so Pass can append into it, and
// EndEntry comes after sheet.Finish so the last buffered XML falls inside the entry.
WriteResult ExportXlsx(const Recording& recording, int unitSetup, const std::filesystem::path& path,
                       const ProgressReport& progress) {
  auto file = OutputFile::Create(path);
  // When the output file cannot be created, its result is returned and no part is written.
  if (!file.ok()) return file.result();
  ZipWriter zip(file);
  AddPart(zip, "[Content_Types].xml", kContentTypes);
  AddPart(zip, "_rels/.rels", kPackageRelations);
  AddPart(zip, "xl/_rels/workbook.xml.rels", kWorkbookRelations);
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  SheetXml sheet(zip, WorkbookExtentOf(static_cast<int>(recording.samples.size())));
  EmitWorkbookCells(recording, unitSetup, sheet, progress);
  sheet.Finish();
  zip.EndEntry();
  AddPart(zip, "xl/workbook.xml", kWorkbook);
  AddPart(zip, "xl/styles.xml", Styles());
  AddPart(zip, "docProps/core.xml",
          CoreProperties(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())));
  AddPart(zip, "docProps/app.xml", kAppProperties);
  // A failure recorded by the zip writer or the file returns before Commit is reached.
  if (const WriteResult zipped = zip.Finish(); !zipped) return zipped;
  return file.Commit();
}

}  // namespace nivarel
