"""XLSX decode throughput and peak memory on a 1,000,000-cell sheet, beside openpyxl (read-only
mode) and pandas read_excel on the same file, in the same run.

Usage: .venv/bin/python bench/xlsx_bench.py [--rows 100000] [--cols 10] [--peers PYTHON]

Each tool runs in its own child process and reports its own peak resident memory (ru_maxrss). The
workbook (numbers, shared strings and dates under a date format, written without any library) is
made once in a temporary folder. zirivar's figure is the decode alone (the first `links()` call
decodes and gathers link hints); the full text render is reported beside it.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path
from peers import PEER_PYTHON


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def make_workbook(path, rows, cols):
    letters = [column_name(c) for c in range(cols)]
    strings = [f"label {i}" for i in range(1000)]
    sheet = ['<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    for r in range(1, rows + 1):
        cells = []
        for c, letter in enumerate(letters):
            ref = f"{letter}{r}"
            kind = c % 3
            if kind == 0:
                cells.append(f'<c r="{ref}" t="s"><v>{(r * cols + c) % len(strings)}</v></c>')
            elif kind == 1:
                cells.append(f'<c r="{ref}"><v>{r * 0.5 + c}</v></c>')
            else:
                cells.append(f'<c r="{ref}" s="1"><v>{40000 + r % 3000}</v></c>')
        sheet.append(f'<row r="{r}">' + "".join(cells) + "</row>")
    sheet.append("</sheetData></worksheet>")
    shared = "".join(f"<si><t>{s}</t></si>" for s in strings)
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        "</Types>",
        "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
        "xl/styles.xml": '<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
        '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
        '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs>'
        '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>',
        "xl/sharedStrings.xml": f'<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="{len(strings)}">{shared}</sst>',
        "xl/worksheets/sheet1.xml": "".join(sheet),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in parts.items():
            archive.writestr(name, content)


ZIRIVAR = """
import sys, time, zirivar
path = sys.argv[1]
start = time.perf_counter()
doc = zirivar.Document.open(path)
doc.links()
decoded = time.perf_counter() - start
import resource
decode_peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
text = doc.text()
rendered = time.perf_counter() - start
print(decoded, rendered, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, decode_peak)
"""

OPENPYXL = """
import sys, time, openpyxl
start = time.perf_counter()
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for row in book.active.iter_rows(values_only=True):
    cells += sum(1 for value in row if value is not None)
import resource
print(time.perf_counter() - start, cells, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""

PANDAS = """
import sys, time, pandas
start = time.perf_counter()
frame = pandas.read_excel(sys.argv[1], header=None)
import resource
print(time.perf_counter() - start, frame.size, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def run(python, code, path):
    """The child's printed figures, and its own peak resident memory in MiB (its last figure)."""
    done = subprocess.run([python, "-c", code, str(path)], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"{python} failed:\n{done.stderr}")
    out = done.stdout
    figures = out.split()
    return figures[:-1], int(figures[-1]) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--cols", type=int, default=10)
    parser.add_argument("--peers", default=PEER_PYTHON)
    args = parser.parse_args()
    cells = args.rows * args.cols
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "cells.xlsx"
        make_workbook(path, args.rows, args.cols)
        print(f"workbook: {cells} cells, {path.stat().st_size / 1e6:.1f} MB on disk")
        (decoded, rendered, render_peak), decode_peak = run(sys.executable, ZIRIVAR, path)
        print(f"zirivar decode      {float(decoded):7.2f} s  {cells / float(decoded) / 1e6:6.2f} M cells/s  "
              f"peak {decode_peak:7.0f} MiB  (text render {float(rendered):.2f} s more, "
              f"peak {int(render_peak) / 1024:.0f} MiB)")
        if os.path.exists(args.peers):
            (seconds, counted), peak = run(args.peers, OPENPYXL, path)
            print(f"openpyxl read-only  {float(seconds):7.2f} s  {cells / float(seconds) / 1e6:6.2f} M cells/s  "
                  f"peak {peak:7.0f} MiB  ({counted} cells)")
            (seconds, counted), peak = run(args.peers, PANDAS, path)
            print(f"pandas read_excel   {float(seconds):7.2f} s  {cells / float(seconds) / 1e6:6.2f} M cells/s  "
                  f"peak {peak:7.0f} MiB  ({counted} cells)")


if __name__ == "__main__":
    main()
