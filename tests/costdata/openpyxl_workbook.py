#!/usr/bin/python3
"""The second program of the workbook tests: reads and writes .xlsx files with openpyxl.

Rows and columns are zero-based here, as in the tool; openpyxl counts from 1.

  dump PATH              print the first sheet as JSON:
                         {"max_row": n, "cells": [[row, col, kind, value], ...]}
                         kind "n" number, "s" text, "f" formula, "b" boolean; empty cells left out
  write SPEC PATH        write a new book from SPEC (a JSON file):
                         {"strings": "inline" | "shared", "sheets": [[[row, col, value], ...], ...]}
                         value: a number, a text, or {"f": "=B3*2", "v": cached value}
  write-many SPEC        write several books in one run: {"books": [{"path": PATH, "strings": ...,
                         "sheets": ...}, ...]}, each as "write" makes it
  edit PATH EDITS        load PATH, apply EDITS (JSON [[row, col, value or null], ...]) to the
                         first sheet, save PATH in place

openpyxl writes texts as inline strings and formulas without cached values; "write" can turn the
texts into a shared-strings part and give formulas their cached value, as a spreadsheet program
that calculated the book would save them.
"""

import io
import json
import re
import sys
import zipfile
from xml.sax.saxutils import escape

import openpyxl

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
SST_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"
SST_CONTENT = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"


def dump(path):
    ws = openpyxl.load_workbook(path).worksheets[0]
    cells = []
    for row in ws.iter_rows():
        for cell in row:
            value = cell.value
            if value is None:
                continue
            if cell.data_type == "f":
                kind = "f"
            elif isinstance(value, bool):
                kind = "b"
            elif isinstance(value, (int, float)):
                kind = "n"
            else:
                kind, value = "s", str(value)
            cells.append([cell.row - 1, cell.column - 1, kind, value])
    print(json.dumps({"max_row": ws.max_row, "cells": cells}))


def cell_name(row, col):
    return openpyxl.utils.get_column_letter(col + 1) + str(row + 1)


def write(spec_path, path):
    with open(spec_path, encoding="utf-8") as f:
        write_book(json.load(f), path)


def write_many(spec_path):
    with open(spec_path, encoding="utf-8") as f:
        for book in json.load(f)["books"]:
            write_book(book, book["path"])


def write_book(spec, path):
    wb = openpyxl.Workbook()
    cached = {}
    for index, cells in enumerate(spec["sheets"]):
        ws = wb.active if index == 0 else wb.create_sheet()
        for row, col, value in cells:
            if isinstance(value, dict):
                ws.cell(row=row + 1, column=col + 1, value=value["f"])
                if "v" in value:
                    cached[(index, cell_name(row, col))] = value["v"]
            else:
                ws.cell(row=row + 1, column=col + 1, value=value)
    buffer = io.BytesIO()
    wb.save(buffer)
    parts = {}
    with zipfile.ZipFile(io.BytesIO(buffer.getvalue())) as z:
        order = z.namelist()
        for name in order:
            parts[name] = z.read(name).decode("utf-8")
    strings = []
    for index in range(len(spec["sheets"])):
        name = "xl/worksheets/sheet%d.xml" % (index + 1)
        xml = parts[name]
        for (sheet, ref), value in cached.items():
            if sheet == index:
                xml = give_cached_value(xml, ref, value)
        if spec.get("strings") == "shared":
            xml = to_shared_strings(xml, strings)
        parts[name] = xml
    if spec.get("strings") == "shared":
        add_shared_strings_part(parts, order, strings)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in order:
            z.writestr(name, parts[name])


def give_cached_value(xml, ref, value):
    pattern = re.compile(r'<c r="%s"([^>]*)><f>(.*?)</f>(?:<v\s*/>|<v></v>)?</c>' % ref)
    if isinstance(value, str):
        replacement = r'<c r="%s" t="str"\1><f>\2</f><v>%s</v></c>' % (ref, escape(value))
    else:
        replacement = r'<c r="%s"\1><f>\2</f><v>%s</v></c>' % (ref, repr(value))
    new, count = pattern.subn(lambda m: m.expand(replacement), xml)
    if count != 1:
        raise SystemExit("formula cell %s not found" % ref)
    return new


def to_shared_strings(xml, strings):
    pattern = re.compile(r'<c ([^>]*?)t="inlineStr"([^>]*)><is><t(?: [^>]*)?>(.*?)</t></is></c>',
                         re.S)

    def replace(m):
        text = m.group(3)
        if text not in strings:
            strings.append(text)
        return '<c %st="s"%s><v>%d</v></c>' % (m.group(1), m.group(2), strings.index(text))

    return pattern.sub(replace, xml)


def add_shared_strings_part(parts, order, strings):
    items = "".join('<si><t xml:space="preserve">%s</t></si>' % s for s in strings)
    parts["xl/sharedStrings.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>'
        % (MAIN_NS, len(strings), len(strings), items))
    order.append("xl/sharedStrings.xml")
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        "</Types>",
        '<Override PartName="/xl/sharedStrings.xml" ContentType="%s"/></Types>' % SST_CONTENT)
    rels = "xl/_rels/workbook.xml.rels"
    parts[rels] = parts[rels].replace(
        "</Relationships>",
        '<Relationship Id="rIdSst" Type="%s" Target="sharedStrings.xml"/></Relationships>'
        % SST_TYPE)


def edit(path, edits_path):
    with open(edits_path, encoding="utf-8") as f:
        edits = json.load(f)
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    for row, col, value in edits:
        ws.cell(row=row + 1, column=col + 1).value = value
    wb.save(path)


def main():
    command = sys.argv[1]
    if command == "dump":
        dump(sys.argv[2])
    elif command == "write":
        write(sys.argv[2], sys.argv[3])
    elif command == "write-many":
        write_many(sys.argv[2])
    elif command == "edit":
        edit(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
