#!/usr/bin/python3
"""The scripting alternative of the workbook benchmark: openpyxl and Python's sqlite3.

  cost_workbook_openpyxl.py DATABASE OUTPUT.xlsx INPUT.xlsx

Exports PREZZI of DATABASE into OUTPUT.xlsx with openpyxl's write-only mode (stamp row, header
row, one row per record), then imports INPUT.xlsx with the read-only mode and applies one
parameterised UPDATE per row inside one transaction. DATABASE is a plain SQLite file: Debian's
sqlite3 module cannot open SQLCipher files. Prints one JSON line with the seconds of each phase
and the peak resident memory in kB.
"""

import json
import resource
import sqlite3
import sys
import time

from openpyxl import Workbook, load_workbook

UPDATE = ("UPDATE PREZZI SET Prezzo = ?, CODART = ?, Data = date('now','localtime') "
          "WHERE IdPrezzo = ? AND CodInterno = ? AND (Prezzo <> ? OR CODART <> ?)")


def export(db, path):
    wb = Workbook(write_only=True)
    ws = wb.create_sheet()
    ws.append(["Exported on", time.strftime("%d/%m/%Y"), "DB version", "2.7.11", "Table", "PREZZI"])
    ws.append(["IDTable", "CodInterno", "Data", "Prezzo", "CODART", "DESCR"])
    for id_, code, price, date, descr, codart in db.execute(
            "SELECT IdPrezzo, CodInterno, Prezzo, Data, DESCR, CODART FROM PREZZI ORDER BY IdPrezzo"):
        day = date[8:10] + "/" + date[5:7] + "/" + date[0:4] if date else "-1/-1/-1"
        ws.append([id_, code, day, price, codart or "", descr or ""])
    wb.save(path)


def import_(db, path):
    wb = load_workbook(path, read_only=True)
    ws = wb.worksheets[0]
    rows = []
    for index, row in enumerate(ws.iter_rows(values_only=True)):
        if index < 2:
            continue
        id_, code, _, price, codart, _ = (tuple(row) + (None,) * 6)[:6]
        if price is None or not (-1.0 <= price <= sys.float_info.max):
            raise SystemExit("price not admissible")
        rows.append((price, (codart or "").strip(), int(id_), (code or "").strip(), price,
                     (codart or "").strip()))
    wb.close()
    read_done = time.perf_counter()
    with db:
        db.executemany(UPDATE, rows)
    return read_done, len(rows)


def main():
    database, output, source = sys.argv[1:4]
    db = sqlite3.connect(database)
    start = time.perf_counter()
    export(db, output)
    exported = time.perf_counter()
    read_done, count = import_(db, source)
    imported = time.perf_counter()
    print(json.dumps({
        "export_s": exported - start,
        "read_s": read_done - exported,
        "update_s": imported - read_done,
        "import_s": imported - exported,
        "rows": count,
        "peak_rss_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss,
    }))


if __name__ == "__main__":
    main()
