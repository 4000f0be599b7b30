#!/usr/bin/env python3
"""Writes the input of pdf_capture_bench: a long text-and-table PDF (1000 pages by default).

    python bench/make_pdf_capture_input.py /tmp/pdf_capture_bench.pdf [pages]

Paragraphs in an embedded TrueType font (DejaVu Sans via fontconfig when installed, else
Helvetica) and a ruled table per page, like a typical report. A fixed random state: the same file each run.
"""
import random
import subprocess
import sys

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import getSampleStyleSheet
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import PageBreak, Paragraph, SimpleDocTemplate, Table, TableStyle

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua extraction document structure caf\u00e9 na\u00efve").split()


def body_font():
    try:
        path = subprocess.check_output(["fc-match", "-f", "%{file}", "DejaVu Sans"], text=True)
        pdfmetrics.registerFont(TTFont("BenchSans", path))
        return "BenchSans"
    except (OSError, subprocess.CalledProcessError, Exception):  # no fontconfig or font: base-14
        return "Helvetica"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "pdf_capture_bench.pdf"
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(1)
    styles = getSampleStyleSheet()
    body = styles["BodyText"]
    body.fontName = body_font()
    story = []
    for page in range(pages):
        story.append(Paragraph("Section %d heading" % page, styles["Heading2"]))
        for _ in range(4):
            story.append(Paragraph(" ".join(rng.choice(WORDS) for _ in range(90)), body))
        rows = [["Col A", "Col B", "Col C"]] + [[str(i), rng.choice(WORDS), "%.2f" % rng.random()] for i in range(5)]
        table = Table(rows)
        table.setStyle(TableStyle([("GRID", (0, 0), (-1, -1), 0.5, colors.black),
                                   ("BACKGROUND", (0, 0), (-1, 0), colors.lightgrey)]))
        story.append(table)
        story.append(PageBreak())
    SimpleDocTemplate(out, pagesize=A4, invariant=1).build(story)


if __name__ == "__main__":
    main()
