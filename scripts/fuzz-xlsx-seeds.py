#!/usr/bin/python3
"""Writes the seed corpus of the workbook-loader fuzzer into the folder given as argument.

Mode byte 0 seeds are whole small workbooks (stored, not deflated, so mutations reach the XML);
mode byte 1 seeds are a worksheet part and a shared-strings part joined by the split marker.
"""
import io
import os
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font

SPLIT = b"\xff\xfeSST"
out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def stored(data):
    """The same workbook re-zipped without compression."""
    src = zipfile.ZipFile(io.BytesIO(data))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        for name in src.namelist():
            z.writestr(name, src.read(name))
    return buf.getvalue()


def save(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def workbook(fill):
    wb = openpyxl.Workbook()
    fill(wb)
    buf = io.BytesIO()
    wb.save(buf)
    return buf.getvalue()


def prices(wb):
    ws = wb.active
    ws["B1"], ws["D1"], ws["F1"] = "5/3/2024", "3.2", "PREZZI"
    ws["A2"] = "IDTable"
    ws["A2"].font = Font(bold=True)
    for r in range(3, 8):
        ws.cell(r, 1, r)
        ws.cell(r, 2, f"COD & <{r}>")
        ws.cell(r, 4, -1.0001 * r)
        ws.cell(r, 5, True)
    ws.column_dimensions["B"].width = 30
    wb.create_sheet("Other")["A1"] = "second"


save("openpyxl-empty", b"\0" + stored(workbook(lambda wb: None)))
save("openpyxl-prices", b"\0" + stored(workbook(prices)))
save("openpyxl-prices-deflated", b"\0" + workbook(prices))

M = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
sheet = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet {M}><dimension ref="A1:D3"/><cols><col min="1" max="1" width="20"/></cols>'
         '<sheetData><row r="1" ht="20" customHeight="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t xml:space="preserve"> x&amp;y </t></is></c>'
         '<c r="C1" t="b"><v>1</v></c><c r="D1" t="e"><v>#N/A</v></c></row>'
         '<row r="2"><c r="A2" s="1"><v>1.5E3</v></c><c r="B2"><f>A2*2</f><v>3000</v></c><c r="C2" t="str"><f>"a"</f><v>a</v></c>'
         '<c r="D2"><f t="shared" ref="D2:D3" si="0">A2+1</f><v>1501</v></c></row>'
         '<row r="3"><c r="D3"><f t="shared" si="0"/><v>2</v></c><c r="A3" t="s"><v>1</v></c><c t="d"><v>2024-03-05</v></c></row>'
         '</sheetData><mergeCells count="1"><mergeCell ref="A5:B5"/></mergeCells></worksheet>').encode()
sst = (f'<sst {M} count="2" uniqueCount="2"><si><r><rPr><b/></rPr><t>Bold</t></r><r><t>_x000D_ plain</t></r>'
       '<rPh sb="0" eb="1"><t>ph</t></rPh></si><si><t><![CDATA[cd<ata>]]>&#233;&#x1F600;</t></si></sst>').encode()
save("parts-full", b"\1" + sheet + SPLIT + sst)
save("parts-prefixed", b"\1" + b'<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
     b'<x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c t="inlineStr"><x:is><x:t>t</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>')
