#!/usr/bin/env python3
"""Tests of the include layering check (scripts/check_includes.py); the C++ tests run them."""

from __future__ import annotations

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_includes  # noqa: E402


class CheckIncludeTest(unittest.TestCase):
    def test_include_lines(self):
        # (file from the tree root, include line, allowed)
        cases = [
            ("src/formats/docx/body.cpp", '#include "model/primitives.hpp"', True),
            ("src/formats/docx/body.cpp", '#include "formats/docx/styles.hpp"', True),
            ("src/formats/docx/body.cpp", '#include "formats/xml/tokenizer.hpp"', True),
            ("src/formats/xlsx/sheet.cpp", '#include "formats/opc/rels.hpp"', True),
            ("src/formats/xlsx/sheet.cpp", '#include "formats/docx/rels.hpp"', False),
            ("src/formats/docx/body.cpp", '#include "formats/xlsx/cells.hpp"', False),
            ("src/formats/html/tree.cpp", '#include "formats/xml_utils.hpp"', True),
            ("src/formats/html/tree.cpp", '#include "formats/zip/zip_archive.hpp"', False),
            ("src/formats/pdf/decode/text.cpp", '#include "pipeline/primitive_sink.hpp"', True),
            ("src/formats/pdf/decode/text.cpp", '#include "structure/reading_order.hpp"', False),
            ("src/formats/xml_utils_test.cpp", '#include "formats/xml_utils.hpp"', True),
            ("src/model/decoder.hpp", '#include "model/result.hpp"', True),
            ("src/formats/xlsx/cells.hpp", '#include "error/result.hpp"', False),
            ("src/model/decoder.hpp", '#include "formats/pdf/pdf_decoder.hpp"', False),
            ("src/model/primitives.cpp", '#include "pipeline/primitive_sink.hpp"', False),
            ("src/pipeline/primitive_sink.hpp", '#include "model/primitives.hpp"', True),
            ("src/model/geometry.cpp", '#include "structure/layout/boxes.hpp"', False),
            ("src/structure/engine/engine.cpp", '#include "output/md_tree.hpp"', False),
            ("src/output/spatial/source.cpp", '#include "formats/pdf/engine/document.hpp"', True),
            ("src/output/json/render.cpp", '#include "structure/engine/structure_engine.hpp"',
             True),
            ("src/output/json/render.cpp", '#include "api/document.hpp"', False),
            ("src/api/format_registry.cpp", '#include "formats/docx/docx_decoder.hpp"', True),
            ("zirivar/src/document.cpp", '#include "api/document.hpp"', True),
            ("zirivar/src/document.cpp", '#include "classes.hpp"', True),
            ("zirivar/src/document.cpp", '#include "output/json/render.hpp"', False),
            ("zirivar/src/module.cpp", "#include <Python.h>", True),
            ("src/api/document.cpp", "#include <Python.h>", False),
            ("src/formats/pdf/engine/session.hpp", "#include <mupdf/fitz.h>", True),
            ("src/formats/pdf/decode/text.cpp", "#include <mupdf/fitz.h>", False),
            ("src/output/spatial/source.cpp", '#include "mupdf/pdf.h"', False),
            ("src/formats/zip/zip_archive.cpp", "#include <zip.h>", True),
            ("src/formats/docx/body.cpp", "#include <zip.h>", False),
            ("src/formats/docx/body.cpp", '#include "zip.hpp"', True),
            ("src/formats/html/tree.cpp", "#include <gumbo.h>", True),
            ("src/structure/engine/page_buffer.cpp", "#include <spdlog/spdlog.h>", True),
            ("src/formats/newreader/decoder.cpp", '#include "model/decoder.hpp"', False),
        ]
        for file_path, line, allowed in cases:
            match = check_includes.INCLUDE.match(line)
            self.assertIsNotNone(match, line)
            reason = check_includes.check_include(file_path, match.group(1), match.group(2))
            self.assertEqual(reason is None, allowed, f"{file_path}: {line}: {reason}")

    def test_tree_scan_names_each_broken_include(self):
        files = {
            "src/model/geometry.cpp": '#include "model/geometry.hpp"\n#include <vector>\n',
            "src/formats/docx/body.cpp": (
                '#include "formats/zip/zip_archive.hpp"\n'
                "\n"
                '  #  include "formats/xlsx/cells.hpp"\n'
            ),
            "src/output/text.hpp": "#pragma once\n#include <mupdf/fitz.h>\n",
            "zirivar/src/page.cpp": '#include "structure/engine/structure_engine.hpp"\n',
            "src/api/notes.txt": '#include "zirivar/x.hpp"\n',
        }
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            found = check_includes.violations(root)
        self.assertEqual(
            found,
            [
                "src/formats/docx/body.cpp:3: formats/xlsx/cells.hpp: "
                "formats/docx may not include formats/xlsx",
                "src/output/text.hpp:2: mupdf/fitz.h: <mupdf/fitz.h> belongs in "
                "src/formats/pdf/engine/ alone",
                "zirivar/src/page.cpp:1: structure/engine/structure_engine.hpp: "
                "zirivar may not include structure",
            ],
        )


if __name__ == "__main__":
    unittest.main()
