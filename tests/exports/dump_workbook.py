"""Reads a workbook back with an independent reader and prints what it holds.

usage: dump_workbook.py PATH [FIRST_ROW LAST_ROW]

Prints "size ROWS COLUMNS", then (whole-sheet reads only) "widths ..." and then one line
"ROW COLUMN VALUE" per non-empty cell in the rows asked for (0-based, all rows by default).
A cell that does not hold text is printed with its value as "!TYPE:VALUE".
"""
import sys


def dump_xls(path, first, last):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=first is None)
    sheet = book.sheet_by_index(0)
    print("size", sheet.nrows, sheet.ncols)
    if first is None:
        widths = sorted({info.width for info in sheet.colinfo_map.values()})
        print("widths", len(sheet.colinfo_map), *widths)
        first, last = 0, sheet.nrows - 1
    for row in range(first, min(last, sheet.nrows - 1) + 1):
        for column, cell in enumerate(sheet.row(row)):
            if cell.ctype == xlrd.XL_CELL_EMPTY or cell.value == "":
                continue
            text = cell.value if cell.ctype == xlrd.XL_CELL_TEXT else f"!{cell.ctype}:{cell.value}"
            print(row, column, text)


def dump_xlsx(path, first, last):
    import openpyxl
    whole = first is None
    book = openpyxl.load_workbook(path, read_only=not whole)
    sheet = book.worksheets[0]
    print("size", sheet.max_row, sheet.max_column)
    if whole:
        print("widths", *sorted((d.min, d.max, d.width) for d in sheet.column_dimensions.values()))
        first, last = 0, sheet.max_row - 1
    for row in sheet.iter_rows(min_row=first + 1, max_row=last + 1):
        for cell in row:
            if cell.value is None or cell.value == "":
                continue
            text = cell.value if cell.data_type == "s" else f"!{cell.data_type}:{cell.value}"
            print(cell.row - 1, cell.column - 1, text)


def main():
    path = sys.argv[1]
    first, last = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (None, None)
    (dump_xlsx if path.endswith(".xlsx") else dump_xls)(path, first, last)


main()
