"""Where the peer tools live: a virtual environment of their own, never the project's dependencies.

PEER_PYTHON in the environment names its interpreter; by default it is the one `make bench`
creates (build/bench-venv, with PyMuPDF, pypdfium2, pdfplumber, pypdf, python-docx, mammoth,
openpyxl, pandas, BeautifulSoup and html2text).
"""

import os
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
PEER_PYTHON = os.environ.get("PEER_PYTHON", str(ROOT / "build" / "bench-venv" / "bin" / "python"))

# The start of a peer script that reads each HTML file it is given with BeautifulSoup, without
# what a reader never shows (scripts, styles, the head): `soup` for each `path`, answers into `out`.
BS4_PAGES = r"""
import json, sys
from bs4 import BeautifulSoup
out = {}
for path in sys.argv[1:]:
    soup = BeautifulSoup(open(path, 'rb').read(), 'html.parser')
    for tag in soup(['script', 'style', 'noscript', 'template', 'head']):
        tag.decompose()
"""
