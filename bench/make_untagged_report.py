#!/usr/bin/env python3
"""Writes a long untagged report for the layout benchmark: every page has a 14 pt heading, body
paragraphs in 10 pt, a bulleted and a numbered list, and every fifth page two columns.
Usage: python bench/make_untagged_report.py [out.pdf=/tmp/untagged_report_200.pdf] [pages=200]
"""
import sys

from reportlab.pdfgen import canvas

WORDS = (
    "the survey covered the northern valley over three seasons and recorded the state of every "
    "field ditch and hedge along the river each visit followed the same route and the same order "
    "of stops so that the notes of one season can be laid beside those of the next"
).split()


def line_text(offset, count):
    return " ".join(WORDS[(offset * 7 + n) % len(WORDS)] for n in range(count))


def column(c, x, y, bottom, width_words, offset):
    while y > bottom + 60:
        for line in range(5):
            c.setFont("Helvetica", 10)
            c.drawString(x, y, line_text(offset + line, width_words))
            y -= 13
        y -= 12
        offset += 5
        if offset % 3 == 0 and y > bottom + 100:
            for item in range(3):
                marker = "\u2022" if offset % 2 else "%d." % (item + 1)
                c.drawString(x + 14, y, "%s %s" % (marker, line_text(offset + item, 4)))
                y -= 18
            y -= 8
    return offset


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/untagged_report_200.pdf"
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    c = canvas.Canvas(out, pagesize=(612, 792), invariant=1)
    offset = 0
    for page in range(pages):
        c.setFont("Helvetica-Bold", 14)
        c.drawString(72, 740, "%d Findings of part %d" % (page + 1, page + 1))
        if page % 5 == 4:
            offset = column(c, 72, 710, 72, 6, offset)
            offset = column(c, 320, 710, 72, 6, offset)
        else:
            offset = column(c, 72, 710, 72, 13, offset)
        c.setFont("Helvetica", 9)
        c.drawString(300, 40, str(page + 1))
        c.showPage()
    c.save()


if __name__ == "__main__":
    main()
