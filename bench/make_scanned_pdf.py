#!/usr/bin/env python3
"""Writes a scanned-like PDF: every page is one full-page grayscale picture of printed lines with
light noise (as a scanner delivers), stored losslessly (Flate), and no text layer.

    python bench/make_scanned_pdf.py /tmp/scanned_20.pdf [pages=20]

A fixed random state: the same file each run.
"""
import io
import random
import sys

from PIL import Image, ImageDraw
from reportlab.lib.pagesizes import A4
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas

WIDTH_PX, HEIGHT_PX = 1240, 1754  # A4 at 150 dpi


def page_picture(rng: random.Random) -> Image.Image:
    picture = Image.new("L", (WIDTH_PX, HEIGHT_PX), 250)
    draw = ImageDraw.Draw(picture)
    y = 120
    while y < HEIGHT_PX - 120:
        x = 110
        while x < WIDTH_PX - 160:
            word = rng.randint(20, 90)
            draw.rectangle((x, y, x + word, y + 14), fill=rng.randint(20, 60))
            x += word + rng.randint(10, 18)
        y += 30
    pixels = picture.load()
    for _ in range(WIDTH_PX * HEIGHT_PX // 50):  # speckle
        pixels[rng.randrange(WIDTH_PX), rng.randrange(HEIGHT_PX)] = rng.randint(120, 255)
    return picture


def main() -> None:
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/scanned_20.pdf"
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    rng = random.Random(7)
    pdf = canvas.Canvas(out, pagesize=A4)
    page_width, page_height = A4
    for _ in range(pages):
        buffer = io.BytesIO()
        page_picture(rng).save(buffer, format="PNG")
        buffer.seek(0)
        pdf.drawImage(ImageReader(buffer), 0, 0, width=page_width, height=page_height)
        pdf.showPage()
    pdf.save()


if __name__ == "__main__":
    main()
