"""Text whose box bounds what it or later text shows: the box is its glyphs' own, also where the same
standard font was shown before with nothing depending on its box (the reader may then bound glyphs by the
font's box).

The fixtures come from tests/fixtures/make_text_box_fixtures.py.
"""

import pytest

import zirivar

# (fixture, the lines read)
BOUNDED_BY_TEXT = [
    # A period in a clipping render mode clips the line drawn over it to the period's glyph.
    ("clip_by_period.pdf", ["Plain text first.", "H", "Plain text after."]),
    ("stroke_clip_by_period.pdf", ["Plain text first.", "H.", "Plain text after."]),
    # Text in a blend mode is drawn in a group spanning its glyphs: dots lie under their letters' middles.
    ("blended_dots.pdf", ["Plain text first.", "Blended text."]),
]


@pytest.mark.parametrize("name, lines", BOUNDED_BY_TEXT)
def test_text_bounded_by_its_glyphs_boxes(fixtures, name, lines):
    text = zirivar.Document.open(str(fixtures / "text_boxes" / name)).text()
    assert [line.strip() for line in text.splitlines()] == lines
