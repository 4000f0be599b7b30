#!/usr/bin/env python3
"""Writes a tagged PDF and the same PDF without its structure tree, for tagged_decode_bench.
Each page: a marked running header and page number, an unmarked repeated footer, a heading,
40 paragraphs and a 6 x 3 table, all tagged. Usage:
    python bench/make_tagged_bench_input.py <out-folder> [pages=300]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "fixtures"))
from make_tagged_fixtures import Pdf, Tree, marked, pagination, text  # noqa: E402


def build(pages, tagged):
    pdf = Pdf()
    catalog = pdf.reserve()
    pages_num = pdf.reserve()
    struct_root = pdf.reserve()
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    page_nums = [pdf.reserve() for _ in range(pages)]
    tree = Tree(pdf)
    sections = []
    contents = []
    for index, page in enumerate(page_nums):
        kids = [tree.element("H1", page, [str(0)])]
        body = pagination(index + 1) + marked("H1", 0, text("F1", 18, 72, 720, f"Chapter {index + 1}"))
        mcid = 1
        y = 690
        for line in range(40):
            kids.append(tree.element("P", page, [str(mcid)]))
            body += marked("P", mcid, text("F1", 10, 72, y, f"Paragraph {line} of chapter {index + 1} says a few words."))
            mcid += 1
            y -= 12
        rows = []
        for row in range(6):
            cells = []
            for col in range(3):
                tag = "TH" if row == 0 else "TD"
                cells.append(tree.element(tag, page, [str(mcid)]))
                body += marked(tag, mcid, text("F1", 9, 72 + col * 150, y, f"Cell {row}.{col}"))
                mcid += 1
            rows.append(tree.element("TR", page, cells))
            y -= 11
        kids.append(tree.element("Table", page, rows))
        sections.append(tree.element("Sect", page, kids, T=f"(Chapter {index + 1})"))
        contents.append(body)
    document = tree.element("Document", None, sections)
    tree.render(document, struct_root)
    for num, body in zip(page_nums, contents):
        stream = pdf.stream(body.encode("latin-1"))
        pdf.set(num, f"<< /Type /Page /Parent {pages_num} 0 R /MediaBox [0 0 612 792]"
                     f" /Resources << /Font << /F1 {font} 0 R >> >> /Contents {stream} 0 R >>")
    kids = " ".join(f"{n} 0 R" for n in page_nums)
    pdf.set(pages_num, f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>")
    pdf.set(struct_root, f"<< /Type /StructTreeRoot /K [{document} 0 R] >>")
    tagging = f" /StructTreeRoot {struct_root} 0 R /MarkInfo << /Marked true >>" if tagged else ""
    pdf.set(catalog, f"<< /Type /Catalog /Pages {pages_num} 0 R{tagging} >>")
    return pdf, catalog


def main():
    out = pathlib.Path(sys.argv[1])
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    out.mkdir(parents=True, exist_ok=True)
    for name, tagged in (("tagged.pdf", True), ("untagged.pdf", False)):
        pdf, catalog = build(pages, tagged)
        pdf.write(out / name, catalog)


if __name__ == "__main__":
    main()
