#!/usr/bin/python3
"""Writes the nine workbook templates into Excel/ (or the folder given as the first argument).

Each template has the stamp row (row 1 in Excel's numbering) with labels in columns A, C and E
and empty cells B, D and F for the export date, the database version and the table name; the
header row (row 2) with the id header of its table in column A; and nothing below. The output is
byte-for-byte reproducible: fixed document dates and fixed zip entry times.

Run with Debian's interpreter, which has openpyxl:  /usr/bin/python3 scripts/make-templates.py
"""

import io
import os
import sys
import zipfile
from datetime import datetime

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils import get_column_letter

FIXED_DATE = datetime(2024, 1, 1, 0, 0, 0)
ZIP_TIME = (1980, 1, 1, 0, 0, 0)

# Mixing-box price columns are named after the damper width they price: 200 mm to 4500 mm.
MIXTURE_PRICE_HEADERS = [str(w) for w in range(200, 4600, 100)]

# (file name, sheet title, [(header, width in characters)]); column A holds the id header.
TEMPLATES = [
    ("AHU_Costs_Template.xlsx", "PREZZI", [
        ("IDTable", 10), ("CodInterno", 24), ("Data", 12), ("Prezzo", 12),
        ("CODART", 24), ("DESCR", 60)]),
    ("AHU_Component_Costs_Template.xlsx", "COMPONENTI STRUTTURA", [
        ("Code", 24), ("CODARTICOLO", 24), ("TIPOCOMP", 11), ("PREZZO", 12), ("PESO", 12)]),
    ("AHU_Mixture_Chambers_Costs_Template.xlsx", "PREZZI CAMERA DI MISCELA",
        [("ID Damper", 11), ("Height", 9)] + [(h, 9) for h in MIXTURE_PRICE_HEADERS]),
    ("AHU_Lam_Template.xlsx", "LAMIERATI", [
        ("ID LAMIERA", 12), ("IDSEZIONE", 11), ("IDMACCHINA", 12), ("TIPO", 7),
        ("TIPOLAMIERA", 14), ("CODICE", 20), ("QTA", 10), ("MATER", 12), ("SPESSORE", 11),
        ("CODPREZZO", 16), ("DESCR", 40), ("IDDESCRDB", 11), ("UM", 6), ("COND", 30),
        ("COND1", 30), ("ORDER", 8), ("EXTRA", 9), ("REGOLAZIONE", 13), ("RICARICO", 11),
        ("CODICEQUOTE", 14), ("NOMELAMSALVATO", 18), ("NOMEDWG", 14), ("NOMEBLOCCO", 14),
        ("LP", 16)]
        + [(h, 10) for h in ("L", "H", "P1", "P2", "P3", "P4", "H1", "H2", "H3", "H4", "H5")]
        + [("SC%d" % i, 10) for i in range(1, 9)]
        + [(h, 12) for h in ("VAL1", "VAL2", "VAL3", "VAL4", "VAL411")]),
    ("AHU_Fori_Template.xlsx", "FORI PER LAMIERE", [
        ("ID FORO", 9), ("CODICELAM", 18), ("XFOROINIZ", 12), ("YFOROINIZ", 12), ("PASSO", 10),
        ("DIAMETRO", 11), ("DIREZIONE", 11), ("NUMERO", 10), ("XFOROFINE", 12),
        ("YFOROFINE", 12), ("TIPO", 7), ("DIAMETRO1", 11), ("COND", 30), ("RIFX", 7),
        ("RIFY", 7), ("DESCRIZIONE", 40), ("LENSMUSSO", 12)]),
    ("AHU_Len_Template.xlsx", "INFO LEN SEZIONI", [
        ("ID LEN", 9), ("IDSEZIONE", 11), ("IDMACCHINA", 12), ("VAL", 30), ("COND", 40),
        ("order", 8), ("INCREMENTO", 12)]),
    ("AHU_Pc_Template.xlsx", "PERDITE DI CARICO VAR",
        [("ID SEZIONE", 12)]
        + [(h, 7) for h in ("15", "20", "25", "30", "35", "40", "45", "50", "55", "60",
                            "70", "80", "90", "100")]
        + [("DESCR", 40), ("IDSERIE", 9)]),
    ("AHU_Att_Template.xlsx", "ATTENUAZIONI_SEZ",
        [("ID ATT", 9), ("IDSEZIONE", 11)]
        + [(h, 9) for h in ("db63", "db125", "db250", "db500", "db1000", "db2000",
                            "db4000", "db8000")]
        + [("DESCR", 40)]),
    ("AHU_MbEu_Template.xlsx", "CARATTERISTICHE_STRUTTURALI", [
        ("IDCARATTSTRUT", 15), ("SERIEMAC", 10), ("ISOLANTE", 10), ("TIPOPROF", 10),
        ("TIPOPANN", 10), ("MATINT", 9), ("MATEST", 9), ("LAMINT", 9), ("LAMEST", 9),
        ("MODELBOX", 14), ("RESISTENZAMECCANICA", 21), ("TRAFILAMENTO400_MB", 20),
        ("TRAFILAMENTO700_MB", 20), ("FATTOREBYPASSFILTRI", 21), ("TRASMITTANZATERMICA", 21),
        ("TAGLIOTERMICO", 15), ("TRAFILAMENTO400_RU", 20), ("TRAFILAMENTO700_RU", 20),
        ("DESCR_RIGA", 40)]),
]

# Labels beside the three stamp cells (B1 date, D1 database version, F1 table name).
STAMP_LABELS = {1: "Exported on", 3: "DB version", 5: "Table"}

LABEL_FONT = Font(italic=True, color="595959")
HEADER_FONT = Font(bold=True)
HEADER_FILL = PatternFill(fill_type="solid", start_color="DDEBF7", end_color="DDEBF7")
HEADER_BORDER = Border(bottom=Side(style="thin", color="808080"))


def build(title, columns):
    wb = Workbook()
    ws = wb.active
    ws.title = title[:31]
    for col, label in STAMP_LABELS.items():
        cell = ws.cell(row=1, column=col, value=label)
        cell.font = LABEL_FONT
        cell.alignment = Alignment(horizontal="right")
    for index, (header, width) in enumerate(columns, start=1):
        cell = ws.cell(row=2, column=index, value=header)
        cell.font = HEADER_FONT
        cell.fill = HEADER_FILL
        cell.border = HEADER_BORDER
        # The stamp's labels, date and version need room too.
        stamp_width = 12 if index <= 5 else 0
        ws.column_dimensions[get_column_letter(index)].width = max(width, stamp_width)
    ws.freeze_panes = "B3"
    wb.properties.creator = "Varnholt Tool"
    wb.properties.title = title + " template"
    wb.properties.created = FIXED_DATE
    wb.properties.modified = FIXED_DATE
    return wb


def write_reproducibly(wb, path):
    """Saves the book, then repacks its zip with fixed entry times and the same entry order."""
    buffer = io.BytesIO()
    wb.save(buffer)
    buffer.seek(0)
    with zipfile.ZipFile(buffer) as source, \
            zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            fixed = zipfile.ZipInfo(info.filename, ZIP_TIME)
            fixed.compress_type = zipfile.ZIP_DEFLATED
            fixed.external_attr = 0o644 << 16
            target.writestr(fixed, source.read(info.filename))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Excel")
    os.makedirs(out, exist_ok=True)
    for name, title, columns in TEMPLATES:
        write_reproducibly(build(title, columns), os.path.join(out, name))
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
