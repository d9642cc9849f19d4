#!/usr/bin/python3
"""Reads a table file back as a spreadsheet user's library does, and prints it as JSON.

read_back_table.py FILE

A workbook is read with openpyxl: {"sheet": title, "rows": [[cell, ...], ...]}, each cell
null (empty) or {"type": "n" | "s", "value": ..., "format": number format}. A CSV file is read
with the csv module as UTF-8 with its byte-order mark: {"bom": true | false, "rows": [[text,
...], ...]}.
"""
import csv
import json
import sys


def read_workbook(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    sheet = book.active
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for c in row:
            if c.value is None:
                cells.append(None)
            else:
                cells.append({"type": c.data_type, "value": c.value, "format": c.number_format})
        rows.append(cells)
    return {"sheet": sheet.title, "rows": rows}


def read_csv(path):
    with open(path, "rb") as f:
        bom = f.read(3) == b"\xef\xbb\xbf"
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = [row for row in csv.reader(f)]
    return {"bom": bom, "rows": rows}


def main():
    path = sys.argv[1]
    table = read_csv(path) if path.lower().endswith(".csv") else read_workbook(path)
    json.dump(table, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
