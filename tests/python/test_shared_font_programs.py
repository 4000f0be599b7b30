"""Thousands of composite fonts sharing one embedded program of 65,535 glyphs: what is read per font (its declared
widths, the Unicode of its glyphs) costs what the file gives, once per program, not per glyph per font, and the page's
text is kept. Each file is made by tests/fixtures/make_shared_program_fixtures.py in a temporary folder and read in a
child interpreter with a wall-clock and an address-space limit."""
import json
import os
import re
import resource
import subprocess
import sys
import time
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "fixtures"))

import make_shared_program_fixtures as shared_program  # noqa: E402

SANITIZED = bool(os.environ.get("KIVO_SANITIZED"))
MEMORY_LIMIT = 2 << 30

CHILD = r"""
import json, resource, sys, time, zirivar
started = time.process_time()
doc = zirivar.Document.open(sys.argv[1])
text = doc.text()
tree = doc.to_json()
again = doc.pages()[0].text()
print(json.dumps({"text": text, "again": again, "warnings": doc.warnings(),
                  "cpu_seconds": time.process_time() - started,
                  "peak_mib": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024}))
"""


def limit_memory():
    if not SANITIZED:
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def read_in_child(path):
    started = time.monotonic()
    done = subprocess.run([sys.executable, "-c", CHILD, str(path)], capture_output=True, text=True,
                          timeout=600 if SANITIZED else 120, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout), time.monotonic() - started


def test_wide_declared_width_ranges_are_kept_as_ranges(tmp_path):
    # 4,600 fonts each declaring /W [0 65535 500]: expanded per CID, that is 65,536 widths a font.
    path = tmp_path / "wide_width_ranges.pdf"
    shared_program.wide_width_ranges(path, 4600)
    result, seconds = read_in_child(path)
    for text in (result["text"], result["again"]):
        read = {int(number) for number in re.findall(r"\bLine (\d+)\b", text)}
        assert read == set(range(4600)), sorted(set(range(4600)) - read)[:20]
    assert not any("out of memory" in warning for warning in result["warnings"]), result["warnings"][:5]
    # The library loads each font dictionary once a capture, about a millisecond each here, and the text and the
    # tree are two captures: about 10 s of CPU and 200 MiB at the peak in all.
    assert SANITIZED or result["peak_mib"] < 400, result["peak_mib"]
    assert SANITIZED or result["cpu_seconds"] < 25, result["cpu_seconds"]
    assert SANITIZED or seconds < 60


def test_a_program_cmap_of_the_whole_code_space_is_read_once(tmp_path):
    # 4,000 fonts without /ToUnicode sharing one program whose only cmap maps U+0020..U+10FFFF to glyph 1: glyph 1
    # reads as the first of them, a space, between the Helvetica words of each line.
    path = tmp_path / "whole_range_cmap.pdf"
    shared_program.whole_range_cmap(path, 4000)
    result, seconds = read_in_child(path)
    for text in (result["text"], result["again"]):
        assert "\ufffd" not in text
        read = {int(number) for number in re.findall(r"\bRow (\d+)\b", text)}
        assert read == set(range(4000)), sorted(set(range(4000)) - read)[:20]
        assert re.findall(r"\S*end\S*", text) == ["end"] * 4000
    assert SANITIZED or result["peak_mib"] < 1024
    assert SANITIZED or seconds < 30
