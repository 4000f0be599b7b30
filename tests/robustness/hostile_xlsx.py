#!/usr/bin/env python3
"""Deterministic generator of hostile XLSX workbooks: structural attacks on the places where the
reader multiplies what it reads, and damaged packages where it may lose content.

`attacks()` and `damaged_packages()` yield (name, bytes) pairs, written byte by byte and always the same. Write the files and
run them through every query with run_corpus.py, e.g.
    .venv/bin/python tests/robustness/hostile_xlsx.py build/hostile-xlsx
    .venv/bin/python tests/robustness/run_corpus.py --only build/hostile-xlsx/*.xlsx
"""
import io
import pathlib
import sys
import zipfile

MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
RELS = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
WORKSHEET = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"
STYLES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"


def package(parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in parts.items():
            archive.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def workbook(sheets, styles=None, list_sheets=True, after_data=""):
    """A workbook of (name, sheetData content) pairs, sheet i at xl/worksheets/sheet{i+1}.xml;
    `after_data` follows each sheet's sheetData."""
    listed = "".join(f'<sheet name="{name}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                     for i, (name, _) in enumerate(sheets)) if list_sheets else ""
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{WORKSHEET}" Target="worksheets/sheet{i + 1}.xml"/>'
                   for i in range(len(sheets)))
    parts = {
        "xl/workbook.xml": f"<workbook {MAIN} {REL}><sheets>{listed}</sheets></workbook>",
    }
    if styles is not None:
        rels += f'<Relationship Id="rIdS" Type="{STYLES}" Target="styles.xml"/>'
        parts["xl/styles.xml"] = styles
    parts["xl/_rels/workbook.xml.rels"] = f"<Relationships {RELS}>{rels}</Relationships>"
    for i, (_, data) in enumerate(sheets):
        parts[f"xl/worksheets/sheet{i + 1}.xml"] = (f"<worksheet {MAIN}><sheetData>{data}</sheetData>{after_data}"
                                                    "</worksheet>")
    return parts


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def styles_with_format(code, styles=1):
    """Style 0 is General; styles 1 to `styles` all name the custom format `code`."""
    return (f'<styleSheet {MAIN}><numFmts count="1"><numFmt numFmtId="164" formatCode="{code}"/></numFmts>'
            f'<cellXfs count="{styles + 1}"><xf numFmtId="0"/>'
            + '<xf numFmtId="164" applyNumberFormat="1"/>' * styles + "</cellXfs></styleSheet>")


def attacks():
    # One 1 MB cell in a column of 1,000 short ones: padding every row to it gives a gigabyte.
    rows = [f'<row r="1">{inline("A1", "x" * (1 << 20))}</row>']
    rows += [f'<row r="{r}">{inline(f"A{r}", "v")}</row>' for r in range(2, 1001)]
    yield "table_padding", package(workbook([("Wide", "".join(rows))]))
    # A format of 10,000 placeholders on 10,000 cells: 10,000 digits per cell if followed.
    cells = "".join(f'<row r="{r}"><c r="A{r}" s="1"><v>{r}</v></c></row>' for r in range(1, 10_001))
    yield "long_number_format", package(workbook([("Digits", cells)], styles_with_format("0" * 10_000)))
    # One 10,000-character format (a quoted unit after the number) named by 200,000 cell styles:
    # a copy of the code, or of its unit, per style is 2 GB.
    unit = "&quot;" + "u" * 10_000 + "&quot;"
    cells = "".join(f'<row r="{r}"><c r="A{r}" s="{r * 197 % 200_000 + 1}"><v>{r}</v></c></row>'
                    for r in range(1, 1_001))
    yield "long_number_format_many_styles", package(
        workbook([("Styles", cells)], styles_with_format("0 " + unit, styles=200_000)))
    # 200,000 hyperlinks, each over the whole sheet, on 40,000 cells: looking a cell's link up among
    # every range that holds it is links x cells.
    yield "overlapping_hyperlinks", package(workbook([("Links", grid_cells(200, 200))], after_data=(
        "<hyperlinks>" + '<hyperlink ref="A1:XFD1048576" location="Links!A1"/>' * 200_000
        + "</hyperlinks>")))
    # One worksheet part listed as 3,000 sheets: read once per listing, it is decoded 3,000 times.
    yield "sheet_listed_many_times", package(sheet_listed_many_times(3_000))


HYPERLINK = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"


def linked_sheet(cells, links):
    """One sheet 'Links' of the given sheetData content, with hyperlinks of (ref, url) pairs, each
    url an external target of the sheet's relationships."""
    elements = "".join(f'<hyperlink ref="{ref}" r:id="rIdL{index}"/>' for index, (ref, _) in enumerate(links))
    parts = workbook([("Links", cells)], after_data=f"<hyperlinks>{elements}</hyperlinks>")
    parts["xl/worksheets/sheet1.xml"] = parts["xl/worksheets/sheet1.xml"].replace(f"<worksheet {MAIN}>",
                                                                                  f"<worksheet {MAIN} {REL}>")
    targets = "".join(f'<Relationship Id="rIdL{index}" Type="{HYPERLINK}" Target="{url}" TargetMode="External"/>'
                      for index, (_, url) in enumerate(links))
    parts["xl/worksheets/_rels/sheet1.xml.rels"] = f"<Relationships {RELS}>{targets}</Relationships>"
    return package(parts)


def links_over_each_other(filled=("A1", "B1", "A2", "B2")):
    """Links over A1:B2, A1 and B2, on a sheet whose `filled` cells hold their own reference."""
    rows = {}
    for ref in filled:
        rows.setdefault(ref[1:], []).append(inline(ref, ref))
    cells = "".join(f'<row r="{row}">{"".join(rows[row])}</row>' for row in sorted(rows))
    return linked_sheet(cells, [("A1:B2", "https://example.com/range"), ("A1", "https://example.com/a1"),
                                ("B2", "https://example.com/b2")])


def distinct_whole_sheet_links(count=200_000):
    """`count` links, each over the whole sheet and to a url of its own, on 40,000 cells."""
    return linked_sheet(grid_cells(200, 200), [("A1:XFD1048576", f"https://example.com/{index}")
                                               for index in range(count)])


def links_without_relationships(count=200_000, distinct=False):
    """`count` links over the cells of a 10 x 10 sheet whose relationships the sheet does not hold: all naming one
    id, or each an id of its own when `distinct`."""
    elements = "".join(f'<hyperlink ref="A{index % 10 + 1}" r:id="rIdNone{index if distinct else ""}"/>'
                       for index in range(count))
    parts = workbook([("Links", grid_cells(10, 10))], after_data=f"<hyperlinks>{elements}</hyperlinks>")
    parts["xl/worksheets/sheet1.xml"] = parts["xl/worksheets/sheet1.xml"].replace(f"<worksheet {MAIN}>",
                                                                                  f"<worksheet {MAIN} {REL}>")
    return package(parts)


def grid_cells(rows, cols):
    """`rows` x `cols` numeric cells from A1 (placed by their order, without references), each
    holding its column number."""
    return ("<row>" + "".join(f"<c><v>{c + 1}</v></c>" for c in range(cols)) + "</row>") * rows


def sheet_listed_many_times(listings):
    """A workbook whose sheets 'Copy 1' ... all name relationship rId1: one worksheet part of 20 x 10
    cells, then a sheet of its own ('Own')."""
    parts = workbook([("Copy 1", grid_cells(20, 10)), ("Own", f'<row r="1">{inline("A1", "own sheet")}</row>')])
    listed = "".join(f'<sheet name="Copy {index}" sheetId="{index}" r:id="rId1"/>' for index in range(1, listings + 1))
    parts["xl/workbook.xml"] = (f'<workbook {MAIN} {REL}><sheets>{listed}'
                                f'<sheet name="Own" sheetId="{listings + 1}" r:id="rId2"/></sheets></workbook>')
    return parts


def damaged_packages():
    """Whole workbooks damaged where a reader may lose content without a word: (name, bytes)."""
    # Dates under a date format, the worksheet part cut inside the value of its 40th row.
    rows = "".join(f'<row r="{r}"><c r="A{r}" s="1"><v>{45000 + r}</v></c></row>' for r in range(1, 60))
    sheet = workbook([("Dates", rows)], styles_with_format("yyyy-mm-dd"))
    part = sheet["xl/worksheets/sheet1.xml"]
    sheet["xl/worksheets/sheet1.xml"] = part[:part.index("<v>45040") + 6]
    yield "sheet_cut_in_value", package(sheet)
    # The workbook part lists no sheet, but the package holds two worksheets.
    sheets = [(name, f'<row r="1">{inline("A1", text)}</row>') for name, text in [("First", "alpha"), ("Second", "beta")]]
    yield "no_sheets_listed", package(workbook(sheets, list_sheets=False))


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in attacks():
        (out / f"attack_{name}.xlsx").write_bytes(data)
    for name, data in damaged_packages():
        (out / f"damaged_{name}.xlsx").write_bytes(data)


if __name__ == "__main__":
    main()
