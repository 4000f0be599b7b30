"""Paragraphs found whole on untagged PDF pages. The fixtures are drawn by
tests/fixtures/make_paragraph_fixtures.py, whose lists of lines give the texts expected here."""

import importlib.util
import re
from pathlib import Path

import pytest

import zirivar

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"


def fixture_script():
    """The fixture script as a module, for the lines it draws."""
    path = FIXTURES / "make_paragraph_fixtures.py"
    spec = importlib.util.spec_from_file_location("make_paragraph_fixtures", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


SCRIPT = fixture_script()


def blank_line_paragraphs():
    # The last paragraph of the first page runs on over the page break into the first of the next.
    paragraphs = [" ".join(lines) for _, page in SCRIPT.BLANK_LINE_PAGES for lines in page]
    last = len(SCRIPT.BLANK_LINE_PAGES[0][1]) - 1
    paragraphs[last:last + 2] = [paragraphs[last] + " " + paragraphs[last + 1]]
    return [("paragraph", text) for text in paragraphs]


def running_head():
    return [("paragraph", " ".join(SCRIPT.RUNNING_HEAD_LEAD[1][0]))] + blank_line_paragraphs()


def index_lines():
    return [("paragraph", " ".join("".join(text for text, _ in line) for line in SCRIPT.INDEX_LINES))]


def late_index_lines():
    return [("paragraph", " ".join("".join(text for text, _ in line)
                                   for line in SCRIPT.LATE_INDEX_LINES))]


def small_caps_lines():
    return [("paragraph", " ".join(word if isinstance(word, str) else word[0]
                                   for line in SCRIPT.SMALL_CAPS_LINES for word in line))]


def indented_starts():
    return [("paragraph", " ".join(lines)) for lines in SCRIPT.INDENT_PARAGRAPHS]


def reference_columns():
    entries = [f"[{number}] " + " ".join(" ".join(line) if isinstance(line, tuple) else line
                                         for line in lines)
               for number, lines in enumerate(SCRIPT.REFERENCES, start=1)]
    return [("paragraph", " ".join(SCRIPT.REFERENCE_LEAD)), ("heading", "References")] + [
        ("list_item", text) for text in entries]


def icon_note():
    lead = [" ".join(texts) for texts in SCRIPT.ICON_COLUMNS[:2]]
    return [("paragraph", text) for text in lead + SCRIPT.ICON_WORDS + SCRIPT.ICON_COLUMNS[2][1:]]


def bracket_note():
    return [("paragraph", " ".join(lines)) for _, lines in SCRIPT.BRACKET_NOTE]


def folios():
    paragraphs = [" ".join(lines) for _, page in SCRIPT.FOLIO_PAGES for lines in page]
    return [("paragraph", text) for text in paragraphs + [" ".join(SCRIPT.FOOT_LINE)]]


def footnotes():
    return [("paragraph", " ".join(lines)) for lines in SCRIPT.NOTE_BODY] + [
        ("paragraph", label + " " + " ".join(lines)) for label, lines in SCRIPT.NOTES]


def column_break():
    return [("paragraph", " ".join(lines)) for lines in SCRIPT.COLUMN_BREAK]


def footed_column_break():
    return [("paragraph", " ".join(lines)) for lines in SCRIPT.COLUMN_BREAK[:1] + SCRIPT.COLUMN_BREAK]



def underlined_links():
    return [("paragraph", " ".join(text for text, _ in lines)) for lines in SCRIPT.UNDERLINED_LINKS]


def vertical_tiers():
    # The fixture's page is drawn twice (the reader treats a first page apart).
    return [("paragraph", " ".join(tier)) for tier in SCRIPT.VERTICAL_TIERS] * 2


def near_vertical_tiers():
    return [("paragraph", " ".join(tier)) for tier in SCRIPT.NEAR_VERTICAL_TIERS] * 2


def side_boxes():
    return [("paragraph", " ".join(SCRIPT.SIDE_BOXES_LEAD))] + [
        ("paragraph", " ".join(lines)) for lines in SCRIPT.SIDE_BOXES]


def stepped_boxes():
    lead, (left, right) = SCRIPT.STEPPED_BOXES_LEAD, SCRIPT.STEPPED_BOXES
    return [("paragraph", " ".join(lines)) for lines in (lead, right, left)]


def turned_box():
    return [("paragraph", " ".join(lines)) for lines in
            (SCRIPT.TURNED_BOX_LEAD, SCRIPT.TURNED_BOX_UPRIGHT, SCRIPT.TURNED_BOX_TURNED)]


def quiz():
    items = [text for question, choices in SCRIPT.QUIZ_QUESTIONS for text in [question] + choices]
    return [("list_item", text) for text in items + sum(SCRIPT.QUIZ_ROWS, [])]


def worksheet():
    lines = [("list_item", f"{text} {SCRIPT.leaders(text).strip()} {number}")
             for text, number in SCRIPT.WORKSHEET]
    return lines + [("paragraph", " ".join(SCRIPT.WORKSHEET_NOTE))] + [
        ("list_item", " ".join(lines)) for lines in SCRIPT.CONDITIONS]


def item_note():
    return [("paragraph", " ".join(SCRIPT.ITEM_NOTE_LEAD))] + [
        ("list_item", "\u2022 " + " ".join(lines)) for lines in SCRIPT.ITEM_NOTE_ITEMS[:-1]] + [
        ("list_item", "\u2022 " + " ".join(SCRIPT.ITEM_NOTE_ITEMS[-1]) + " " + SCRIPT.ITEM_NOTE_MARK),
        ("paragraph", " ".join(SCRIPT.ITEM_NOTE_AFTER)), ("paragraph", SCRIPT.ITEM_NOTE_FOOT)]


def item_number():
    items = [("list_item", "\u2022 " + " ".join(lines)) for lines in SCRIPT.ITEM_NUMBER_ITEMS]
    return ([("paragraph", " ".join(SCRIPT.ITEM_NUMBER_LEAD))] + items +
            [("paragraph", " ".join(SCRIPT.ITEM_NUMBER_STEPS_LEAD))] +
            [("list_item", text) for text in SCRIPT.ITEM_NUMBER_STEPS])


def lowered_index_items():
    return [("list_item", "\u2022 " + " ".join("".join(text for text, _ in line) for line in lines))
            for lines in SCRIPT.LOWERED_INDEX_ITEMS]


def proof_row():
    proof = [text for _, text in SCRIPT.PROOF_WIDE_ROW] + SCRIPT.PROOF_LINES
    return [("paragraph", " ".join(SCRIPT.PROOF_LEAD)), ("paragraph", " ".join(proof))]


CASES = [
    # Ragged lines (flush left, then flush right) with a blank line between paragraphs: a sentence
    # ending on a short line inside a paragraph, or a left edge that happens to match another
    # line's, once cut the paragraph; the page's first line, guessed a paragraph start, once cut the
    # sentence running on from the page before.
    ("blank_line_paragraphs.pdf", blank_line_paragraphs),
    # The same pages under a running head over a rule: the rule, drawn before the page's first
    # line, once ended the paragraph running on over the page break.
    ("running_head.pdf", running_head),
    # Names with lowered indices ("T" and "16" in 7 pt) at a line's end and a line's start once
    # took the index's size and cut the paragraph there.
    ("index_lines.pdf", index_lines),
    # Smaller indices drawn after the paragraph's other text, on a line opened by a tall bracket
    # (more than twice their height), once stood at the end of their line, apart from their name,
    # and the paragraph broke after them.
    ("late_index_lines.pdf", late_index_lines),
    # A name in small capitals (a smaller size) ending a line once ended the paragraph there: the
    # next line, in the paragraph's size, was taken for a change of size.
    ("small_caps_lines.pdf", small_caps_lines),
    # A one-line paragraph indented and filling its line once ran into the next paragraph, whose
    # indented first line starts at the same indent.
    ("indented_starts.pdf", indented_starts),
    # References over two columns: the head "References" set in the box of the entries once left
    # the first column's entries paragraphs, and a wrapped line starting "300." after "pages 291–"
    # was once read as an item of its own. Wrapped lines starting with a name's initial ("Y. Young",
    # "A. Adler") and names of a first line set wide ("[14] J. Adams-Smith,  D. Baker, and") once
    # opened items of their own.
    ("reference_columns.pdf", reference_columns),
    # Page numbers in Roman numerals at the foot once opened the paragraph on the next page
    # ("xiv In contrast ..."), and numbers alone on the foot line of the text, taken for page
    # numbers, were lost from the tree.
    ("folios.pdf", folios),
    # A line wholly in brackets, in lower case, is a note of its own: only a line going on after
    # its word in brackets ("(losses) ..... 12") runs on in lower case.
    ("bracket_note.pdf", bracket_note),
    # A warning icon's frame, set beside a note at the top of the third column, once made a table
    # of the lines level with it in the columns to its left (their paragraphs cut where its rows
    # began and ended), and its words, read with the note's lines, cut the note in pieces.
    ("icon_note.pdf", icon_note),
    # Notes whose small raised label opens a line right under the previous note's last sentence
    # once ran into that note ("... \u201cThe Digest.\u201d 8 Title IV institutions ...").
    ("footnotes.pdf", footnotes),
    # A paragraph breaking off inside its sentence at the foot of a column once ended there, and
    # its sentence's end at the top of the next column started a paragraph of its own.
    ("column_break.pdf", column_break),
    # The same break over a footer met on one page before, beside the page's number: the footer,
    # read as a paragraph under the first column, once stood between the sentence's two halves.
    ("footed_column_break.pdf", footed_column_break),
    # A rule drawn under a link's words inside a paragraph once cut the paragraph after the line
    # holding the link.
    ("underlined_links.pdf", underlined_links),
    # Two tiers of vertical writing far apart, read turned: no gutter was found between the tiers'
    # lines (no sentence marks nor spaces in them), and the tree took them line by line from both.
    ("vertical_tiers.pdf", vertical_tiers),
    # Tiers of short columns two ems apart, one holding figures: the tiers' lines, too short to be a
    # column's, met no gutter, and the tree took them as rows of a grid, a line of each tier.
    ("near_vertical_tiers.pdf", near_vertical_tiers),
    # Two boxes far apart on the same rows, read row by row: the second box's lines once ran into
    # the first box's paragraph ("This note sits in the Another note sits box on the left side.").
    ("side_boxes.pdf", side_boxes),
    # The same boxes with the right one a line higher: its first line, alone on its row, once
    # ended its paragraph where the left box opened on the next row (and where the left box's
    # grey backing was drawn).
    ("stepped_boxes.pdf", stepped_boxes),
    # Lines of a box turned 30 degrees were laid flat each where it starts, their left edges
    # stepping back line by line, and the foot of an upright box crossing the first turned line's
    # top, sorted after it, parted it from the rest of its box.
    ("turned_box.pdf", turned_box),
    # Answer choices four to a row under a question ending in no mark once ran into the question
    # as wrapped names, and questions three to a row, read into boxes by the page's columns, lost
    # their items where a number did not follow the one before it in its box.
    ("quiz.pdf", quiz),
    # A form's line number at the row's end after dot leaders, and a number alone on the line
    # under a condition broken off inside its sentence ("box 1, 2, or" / "6."), were once items
    # holding their marker alone.
    ("worksheet.pdf", worksheet),
    # A justified row whose pieces stand far apart ("Beweis.  Seien P und  Q. Dann gilt") is one
    # row of its paragraph: its last piece is no box beside the paragraph nor a lettered item.
    ("proof_row.pdf", proof_row),
    # A list item whose sentence ends on a note's raised number, short of the column's edge, once
    # ran on into the paragraph after the list (its indented first line starts at the items' text
    # edge), and that paragraph's next line, guessed a paragraph's start, was cut from it.
    ("item_note.pdf", item_note),
    # A bullet's sentence breaking off at a full line's end and ended by a number opening the next
    # line ("... to become" / "1. Since ...") was once cut there, the number read as an item's
    # marker; a short bullet line over a numbered list keeps the list's items apart.
    ("item_number.pdf", item_number),
    # Indices set smaller and lowered so far that their boxes reach the next line's words once
    # widened their line over it: the next item's words were read among theirs ("domain. The
    # mechanism It only depends used to attain ...").
    ("lowered_index_items.pdf", lowered_index_items),
]


def nodes_of(elements):
    for element in elements:
        if isinstance(element.get("text"), str):
            yield element["type"], " ".join(element["text"].split())
        yield from nodes_of(element.get("children", []))


@pytest.mark.parametrize("name, expected", CASES, ids=[name for name, _ in CASES])
def test_paragraphs_stay_whole(name, expected):
    elements = zirivar.Document.open(str(FIXTURES / "structure" / name)).to_json()["elements"]
    assert list(nodes_of(elements)) == expected()


def test_index_entries_end_at_their_page_references():
    # Entries of an index, each ending in dot leaders and its page references, once ran on into
    # the next entry, while a wrapped entry ended at the line it wraps from ("Casualty and theft" /
    # "losses ... 27", "Capital gains and" / "(losses) ... 12, 19, 29"). The leaders stand for " … "
    # here: the room around them is no part of the entry.
    elements = zirivar.Document.open(str(FIXTURES / "structure" / "index_page.pdf")).to_json()["elements"]
    found = [re.sub(r" ?\.{3,} ?", " \u2026 ", text) for _, text in nodes_of(elements)]
    assert found == [" ".join(lines) + " \u2026 " + references
                     for lines, references in SCRIPT.INDEX_ENTRIES]


def figure_break():
    # The sentence broken off at the foot of the first page goes on under the figure in the next
    # page's first column, or the paragraph ends at the break; never at the second column's top.
    broken = " ".join(SCRIPT.FIGURE_BREAK_SECOND[0])
    return broken, {broken, broken + " " + SCRIPT.FIGURE_BREAK_NEXT_FIRST[0][0]}


def caption_break():
    # The sentence goes on under the next page's chart and caption: the paragraph takes it up there.
    broken = " ".join(SCRIPT.CAPTION_BREAK_FIRST[-1])
    return broken, {broken + " " + " ".join(SCRIPT.CAPTION_BREAK_NEXT[0])}


# Paragraphs left open at a page's foot: the first words of the paragraph, and the texts it may
# read as (its own lines, or its lines and the text that goes on with its sentence).
RUN_ONS = [
    # A figure over the next page's first column, read row by row with the second column beside
    # it, once put that column's top line ("erate native code ...", the rest of a word broken at the
    # first column's foot) at the end of the sentence.
    ("figure_break.pdf", figure_break),
    # A chart's labels, its caption (a line of it in lower case) and then the rest of the sentence
    # at the next page's top: the paragraph once ended at the break, or took the chart's first
    # label ("loop-a (1x)") for the rest of its sentence.
    ("caption_break.pdf", caption_break),
]


@pytest.mark.parametrize("name, expected", RUN_ONS, ids=[name for name, _ in RUN_ONS])
def test_paragraph_runs_on_with_its_sentence(name, expected):
    elements = zirivar.Document.open(str(FIXTURES / "structure" / name)).to_json()["elements"]
    start, readings = expected()
    found = [text for kind, text in nodes_of(elements)
             if kind == "paragraph" and text.startswith(start[:40])]
    assert len(found) == 1, found
    assert found[0] in readings



def column_figure():
    return [" ".join(lines) for lines in
            [SCRIPT.COLUMN_FIGURE_LEAD] + SCRIPT.COLUMN_FIGURE_FIRST + SCRIPT.COLUMN_FIGURE_SECOND]


# Pages whose paragraphs are read in an order the rows alone do not give: the paragraphs, whole and
# in reading order (the page's other nodes, a chart's labels, may stand between them).
READING_ORDERS = [
    # A chart with short labels at the top of the first column, the second column running from the
    # page's top beside it: the rows beside the chart were read across both columns, the chart's
    # labels glued to the second column's lines and its paragraphs cut at every label.
    ("column_figure.pdf", column_figure),
]


@pytest.mark.parametrize("name, expected", READING_ORDERS, ids=[name for name, _ in READING_ORDERS])
def test_paragraphs_come_whole_in_reading_order(name, expected):
    elements = zirivar.Document.open(str(FIXTURES / "structure" / name)).to_json()["elements"]
    wanted = expected()
    found = [text for kind, text in nodes_of(elements) if kind == "paragraph" and text in wanted]
    assert found == wanted


def test_lines_of_a_turned_box_start_together():
    # Laid flat each where it starts, the turned box's lines stepped back line by line in text().
    text = zirivar.Document.open(str(FIXTURES / "structure" / "turned_box.pdf")).text()
    lines = [line for line in text.splitlines()
             if line.strip() in SCRIPT.TURNED_BOX_TURNED]
    assert [line.strip() for line in lines] == SCRIPT.TURNED_BOX_TURNED
    assert len({len(line) - len(line.lstrip()) for line in lines}) == 1, lines
