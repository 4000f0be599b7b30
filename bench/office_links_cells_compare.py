#!/usr/bin/env python3
"""Compares DOCX links and XLSX cell texts with python-docx and openpyxl.

Run with the project's interpreter (zirivar installed); the peers run in their own interpreter
(PEER_PYTHON, default the `make bench` peers: bench/peers.py), one subprocess for all files:
    .venv/bin/python bench/office_links_cells_compare.py ../shared/corpus/office-docling/*/*

DOCX: python-docx's hyperlinks (Hyperlink.url, with the fragment joined; internal jumps without
an address left out) of every paragraph of the main story, against Document.links(). Reported:
links found (url), and links found with the same anchor text (white space collapsed).

XLSX: openpyxl's cached cell values (data_only) shown through their number format, against the
cell texts of Document.tables() on the sheet's page. Only formats this script can show are
compared: General, Text, 0, 0.00, #,##0, #,##0.00, 0%, 0.00%; General numbers are written with at
most 15 significant digits. Booleans, dates and other formats are counted as not compared.
"""
import collections
import json
import os
import subprocess
import sys

import zirivar
from peers import PEER_PYTHON


PEER_SCRIPT = r"""
import datetime, json, sys
import docx, openpyxl

def docx_links(path):
    # Every paragraph of the body, wherever it stands (tables, content controls, text boxes),
    # wrapped as python-docx paragraphs.
    from docx.oxml.ns import qn
    from docx.text.paragraph import Paragraph
    document = docx.Document(path)
    links = []
    for element in document.element.body.iter(qn("w:p")):
        for link in Paragraph(element, document._body).hyperlinks:
            if link.url:
                links.append([link.url, link.text])
    return links

def general(value):
    if float(value).is_integer() and abs(value) < 1e15:
        return str(int(value))
    return f"{value:.15g}"

SIMPLE = {
    "0": lambda v: f"{v:.0f}", "0.00": lambda v: f"{v:.2f}", "#,##0": lambda v: f"{v:,.0f}",
    "#,##0.00": lambda v: f"{v:,.2f}", "0%": lambda v: f"{v * 100:.0f}%",
    "0.00%": lambda v: f"{v * 100:.2f}%",
}

def shown(cell):
    value = cell.value
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or isinstance(value, (datetime.date, datetime.time,
                                                     datetime.timedelta)):
        return None
    if isinstance(value, (int, float)):
        code = cell.number_format
        if code in ("General", "@"):
            return general(value)
        if code in SIMPLE:
            return SIMPLE[code](value)
    return None

def xlsx_cells(path):
    book = openpyxl.load_workbook(path, data_only=True)
    sheets = []
    for index, name in enumerate(book.sheetnames):
        sheet = book[name]
        if not hasattr(sheet, "iter_rows"):
            continue
        texts, skipped = [], 0
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                text = shown(cell)
                if text is None:
                    skipped += 1
                elif text.strip():
                    texts.append(text.strip())
        sheets.append([index, texts, skipped])
    return sheets

out = {}
for path in sys.argv[1:]:
    try:
        if path.endswith(".docx"):
            out[path] = {"links": docx_links(path)}
        else:
            out[path] = {"sheets": xlsx_cells(path)}
    except Exception as error:
        out[path] = {"error": str(error)}
print(json.dumps(out))
"""


def squash(text):
    return " ".join(text.split())


def compare_docx(path, peer):
    links = zirivar.Document.open(path).links()
    ours_url = collections.Counter(link["url"] for link in links)
    ours_pair = collections.Counter((link["url"], squash(link["text"])) for link in links)
    theirs_url = collections.Counter(url for url, _ in peer["links"])
    theirs_pair = collections.Counter((url, squash(text)) for url, text in peer["links"])
    found = sum((ours_url & theirs_url).values())
    with_text = sum((ours_pair & theirs_pair).values())
    return sum(theirs_url.values()), found, with_text, sum(ours_url.values())


def compare_xlsx(path, peer):
    tables = zirivar.Document.open(path).tables()
    by_page = collections.defaultdict(collections.Counter)
    for table in tables:
        for cell in table["cells"]:
            if cell["text"].strip():
                by_page[table["first_page"]][cell["text"].strip()] += 1
    total = found = skipped = 0
    missing = collections.Counter()
    for index, texts, not_compared in peer["sheets"]:
        theirs = collections.Counter(texts)
        matched = theirs & by_page[index + 1]
        total += sum(theirs.values())
        found += sum(matched.values())
        skipped += not_compared
        missing.update(theirs - matched)
    return total, found, skipped, missing


def main(paths):
    peer = json.loads(subprocess.run([PEER_PYTHON, "-c", PEER_SCRIPT, *paths], check=True,
                                     capture_output=True, text=True).stdout)
    docx_sum = [0, 0, 0, 0]
    xlsx_sum = [0, 0, 0]
    for path in paths:
        name = os.path.basename(path)
        if "error" in peer.get(path, {"error": "not read"}):
            print(f"{name}: peer could not read it")
            continue
        if path.endswith(".docx"):
            result = compare_docx(path, peer[path])
            docx_sum = [a + b for a, b in zip(docx_sum, result)]
            if result[0] or result[3]:
                print(f"{name}: python-docx links {result[0]}, found {result[1]}, "
                      f"same text {result[2]}, ours {result[3]}")
        else:
            total, found, skipped, missing = compare_xlsx(path, peer[path])
            xlsx_sum = [xlsx_sum[0] + total, xlsx_sum[1] + found, xlsx_sum[2] + skipped]
            detail = ", ".join(f"{text!r}x{count}" for text, count in missing.most_common(5))
            print(f"{name}: openpyxl cells {total}, same text {found}, not compared {skipped}"
                  + (f"; missing {detail}" if detail else ""))
    if docx_sum[0]:
        print(f"DOCX links: python-docx {docx_sum[0]}, found {docx_sum[1]} "
              f"({docx_sum[1] / docx_sum[0]:.3f}), with the same anchor text {docx_sum[2]} "
              f"({docx_sum[2] / docx_sum[0]:.3f}); ours {docx_sum[3]}")
    if xlsx_sum[0]:
        print(f"XLSX cells: openpyxl {xlsx_sum[0]}, same text {xlsx_sum[1]} "
              f"({xlsx_sum[1] / xlsx_sum[0]:.3f}); not compared {xlsx_sum[2]}")


if __name__ == "__main__":
    main(sys.argv[1:])
