"""A page's Flate content stream, sound or damaged (fixtures of
tests/fixtures/make_flate_fixtures.py): the text kept and the library's messages, in their order
among the interpreter's, are those of the PDF library's own streaming filter."""
import pytest
import zirivar

CONTENT_ERRORS = "[p0] MalformedContent: Page 0: errors in the page's content: "

# file: (the end of the text, the warnings)
CASES = {
    "sound.pdf": ("Line 159 of the page", []),
    "wrong_checksum.pdf": ("Line 159 of the page", ["ignoring zlib error: incorrect data check"]),
    "truncated.pdf": ("Line 72 of the page",
                      ["premature end of data in flate filter; syntax error in content stream"]),
    "broken_inside.pdf": ("Line 79 of the page",
                          ["zlib error: invalid block type; read error; treating as end of file;"
                           " unknown keyword: 'T'"]),
    "length_short.pdf": ("Line 159 of the page", ["PDF stream Length incorrect"]),
    "bytes_after_length.pdf": ("Line 159 of the page", ["PDF stream Length incorrect"]),
    "bytes_within_length.pdf": ("Line 159 of the page", []),
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_flate_content_gives_the_library_filters_text_and_messages(fixtures, name):
    last_line, messages = CASES[name]
    doc = zirivar.Document.open(str(fixtures / "flate" / name))
    lines = doc.text().split("\n")
    assert lines[0].startswith("Line 0 of the page")
    assert lines[-1].endswith(last_line)
    assert doc.warnings() == [CONTENT_ERRORS + m for m in messages]
