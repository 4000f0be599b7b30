"""Where the peer tools live: a virtual environment of their own, never the project's dependencies.

PEER_PYTHON in the environment names its interpreter; by default it is the one `make bench`
creates (build/bench-venv, with PyMuPDF, pypdfium2, pdfplumber, pypdf, python-docx, mammoth,
openpyxl, pandas, BeautifulSoup and html2text).
"""

import os
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
PEER_PYTHON = os.environ.get("PEER_PYTHON", str(ROOT / "build" / "bench-venv" / "bin" / "python"))
