#!/usr/bin/env python3
"""Include layering check: every folder includes only the headers of the folders it may use.

Run from anywhere: `python3 scripts/check_includes.py` (the C++ tests run it too). It reads every
C/C++ file under src/ and zirivar/src/, and exits 1 listing each include that breaks the table
below, 0 when none does. A new folder under src/ needs its row here first.
"""

from __future__ import annotations

import re
import sys
from pathlib import Path

# Who may include whom. A component is a top folder of src/ (model, structure, output, api), a
# reader or shared part under src/formats/ (formats/pdf, formats/zip, ...; a file directly in
# src/formats/ is its own component, named by its stem: formats/xml_utils), or "zirivar" for the
# Python module's sources. Including one's own component is always allowed.
ALLOWED: dict[str, set[str]] = {
    # The document model, its error type and the primitive sink: the bottom layer.
    "model": set(),
    "pipeline": {"model"},
    # The shared parts of the OOXML readers.
    "formats/zip": {"model"},
    "formats/xml": {"model"},
    "formats/xml_utils": {"model", "formats/xml"},
    "formats/opc": {"model", "formats/zip", "formats/xml", "formats/xml_utils"},
    # The readers: the model and shared parts, never another reader.
    "formats/pdf": {"model", "pipeline"},
    "formats/docx": {"model", "pipeline", "formats/zip", "formats/xml", "formats/xml_utils",
                     "formats/opc"},
    "formats/xlsx": {"model", "pipeline", "formats/zip", "formats/xml", "formats/xml_utils",
                     "formats/opc"},
    "formats/html": {"model", "pipeline", "formats/xml_utils"},
    "structure": {"model"},
    # The layout renderers read PDF pages through the PDF reader's engine.
    "output": {"model", "structure", "formats/pdf"},
    "api": {"model", "structure", "output", "formats/pdf", "formats/docx", "formats/xlsx",
            "formats/html", "formats/zip", "formats/xml", "formats/xml_utils", "formats/opc"},
    "zirivar": {"api", "model"},
}

# Third-party headers kept inside one folder: the include's path prefix, and the folders (paths
# from the tree root, ending in "/") whose files may include it.
CONFINED: list[tuple[str, tuple[str, ...]]] = [
    ("mupdf/", ("src/formats/pdf/engine/",)),
    ("Python.h", ("zirivar/src/",)),
    ("zip.h", ("src/formats/zip/",)),
    ("gumbo.h", ("src/formats/html/",)),
]

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def component_of(path: str) -> str | None:
    """The component of a path from the tree root (a file) or from src/ (an include); None when
    the path is in no component (a standard or third-party header)."""
    parts = path.split("/")
    if parts[0] == "zirivar":
        return "zirivar"
    if parts[0] == "src":
        parts = parts[1:]
    if len(parts) < 2:
        return None
    if parts[0] == "formats":
        if len(parts) == 2:
            return "formats/" + parts[1].split(".")[0].removesuffix("_test")
        return "formats/" + parts[1]
    return parts[0]


def check_include(file_path: str, bracket: str, target: str) -> str | None:
    """Why the file at `file_path` (from the tree root) may not include `target`, or None."""
    for prefix, homes in CONFINED:
        named = target.startswith(prefix) if prefix.endswith("/") else target == prefix
        if named and not file_path.startswith(homes):
            return f"<{target}> belongs in {' or '.join(homes)} alone"
    if bracket != '"' or "/" not in target:
        return None  # a system header, or a header beside the file
    source = component_of(file_path)
    wanted = component_of(target)
    if source is None or wanted is None or wanted == source:
        return None
    if source not in ALLOWED:
        return f"{source} has no row in the allowed table of scripts/check_includes.py"
    if wanted not in ALLOWED:
        return f"{wanted} has no row in the allowed table of scripts/check_includes.py"
    if wanted not in ALLOWED[source]:
        return f"{source} may not include {wanted}"
    return None


def violations(root: Path) -> list[str]:
    found = []
    for top in (root / "src", root / "zirivar" / "src"):
        for path in sorted(top.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            text = path.read_text(encoding="utf-8", errors="replace")
            for line_no, line in enumerate(text.splitlines(), start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                reason = check_include(relative, match.group(1), match.group(2))
                if reason:
                    found.append(f"{relative}:{line_no}: {match.group(2)}: {reason}")
    return found


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) break the layering (scripts/check_includes.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
