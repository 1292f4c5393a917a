"""Reads a workbook back with an independent reader and prints what it holds.

usage: dump_workbook.py PATH [FIRST_ROW LAST_ROW]

Prints "size ROWS COLUMNS", then (whole-sheet reads only) "widths ..." and "formats ..." (the
number formats of the cells that are not text, other than General), and then one line
"ROW COLUMN VALUE" per non-empty cell in the rows asked for (0-based, all rows by default).
A text cell is printed as its text; any other cell as "!number:97", "!date:2010-04-10" or
"!time:10:05:07", so that both readers print the same lines for the same cells.
"""
import datetime
import sys


def print_formats(formats):
    print("formats", *sorted(f for f in formats if f != "General"))


def dump_xls(path, first, last):
    import xlrd
    whole = first is None
    book = xlrd.open_workbook(path, formatting_info=whole)
    sheet = book.sheet_by_index(0)
    print("size", sheet.nrows, sheet.ncols)
    if whole:
        widths = sorted({info.width for info in sheet.colinfo_map.values()})
        print("widths", len(sheet.colinfo_map), *widths)
        first, last = 0, sheet.nrows - 1
    formats = set()
    lines = []
    for row in range(first, min(last, sheet.nrows - 1) + 1):
        for column, cell in enumerate(sheet.row(row)):
            if cell.ctype == xlrd.XL_CELL_EMPTY or cell.value == "":
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = cell.value
            elif cell.ctype == xlrd.XL_CELL_DATE:
                y, mo, d, h, mi, s = xlrd.xldate_as_tuple(cell.value, book.datemode)
                value = (f"!time:{h:02d}:{mi:02d}:{s:02d}" if cell.value < 1
                         else f"!date:{y:04d}-{mo:02d}-{d:02d}")
            else:
                value = f"!number:{cell.value:g}"
            if whole and cell.ctype != xlrd.XL_CELL_TEXT:
                formats.add(book.format_map[book.xf_list[cell.xf_index].format_key].format_str)
            lines.append(f"{row} {column} {value}")
    if whole:
        print_formats(formats)
    if lines:
        print(*lines, sep="\n")


def dump_xlsx(path, first, last):
    import openpyxl
    whole = first is None
    book = openpyxl.load_workbook(path, read_only=not whole)
    sheet = book.worksheets[0]
    print("size", sheet.max_row, sheet.max_column)
    if whole:
        print("widths", *sorted((d.min, d.max, d.width) for d in sheet.column_dimensions.values()))
        first, last = 0, sheet.max_row - 1
    formats = set()
    lines = []
    for row in sheet.iter_rows(min_row=first + 1, max_row=last + 1):
        for cell in row:
            if cell.value is None or cell.value == "":
                continue
            if cell.data_type == "s":
                value = cell.value
            elif isinstance(cell.value, datetime.time):
                value = "!time:" + cell.value.strftime("%H:%M:%S")
            elif isinstance(cell.value, datetime.datetime):
                value = "!date:" + cell.value.strftime("%Y-%m-%d")
            else:
                value = f"!number:{cell.value:g}"
            if cell.data_type != "s":
                formats.add(cell.number_format)
            lines.append(f"{cell.row - 1} {cell.column - 1} {value}")
    if whole:
        print_formats(formats)
    if lines:
        print(*lines, sep="\n")


def main():
    path = sys.argv[1]
    first, last = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (None, None)
    (dump_xlsx if path.endswith(".xlsx") else dump_xls)(path, first, last)


main()
