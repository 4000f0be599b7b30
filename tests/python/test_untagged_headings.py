"""Headings, titles and list items found on untagged PDF pages: bold numbered subsection heads at
the body's size, on a line of their own or run in at a paragraph's start; a title set on several
lines; a title whose logo has a raised letter; slide sub-items, exam questions and a list item
wrapped at a number. The fixtures are drawn by tests/fixtures/make_heading_fixtures.py; the
real-world files are in ../shared/corpus/pdf-realworld (their README says what each shows)."""

import re
from pathlib import Path

import pytest

import zirivar

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures" / "structure"
CORPUS = Path(__file__).resolve().parents[2].parent / "shared" / "corpus" / "pdf-realworld"


def nodes(doc):
    """(type, text) of the top-level nodes in reading order, list items one by one."""
    out = []
    for element in doc.to_json()["elements"]:
        if element["type"] == "list":
            out += [("item", item["text"]) for item in element["children"]]
        else:
            out.append((element["type"], element.get("text", "")))
    return out


def opening(text, words=4):
    return " ".join(text.split()[:words])


# (fixture, the nodes in order as (type, first words), the outline as (level, text))
CASES = [
    ("run_in_subheads.pdf",
     [("heading", "1 Introduction"), ("paragraph", "The ferry left the"),
      ("heading", "1.1 Scope"), ("paragraph", "and crossed the bay"),
      ("paragraph", "Notes on terms. wind"),
      ("heading", "1.2 Earlier Surveys"), ("paragraph", "crates of apples, and"),
      ("heading", "2 Results"),
      ("heading", "2.1 Counts."), ("paragraph", "the harbour at dawn"),
      ("paragraph", "heavy canvas all the"),
      ("heading", "2.2 Weights of the"), ("paragraph", "the bay before the"),
      ("paragraph", "was loaded with crates"),
      ("heading", "3 Discussion"), ("paragraph", "crew kept them covered")],
     [(2, "1 Introduction"), (3, "1.1 Scope"), (3, "1.2 Earlier Surveys"), (2, "2 Results"),
      (3, "2.1 Counts."), (3, "2.2 Weights of the Crates"), (2, "3 Discussion")]),
    # Bold heads at the body's size whose number ends in a full stop ("3.4.2. Measurement"): the
    # number's full stop once read as a sentence's end made each head its paragraph's first words.
    # Set alike, they nest by their numbers' depth: "3.4.2." under the level of "3.5.".
    ("dotted_subheads.pdf",
     [("heading", "3.4.2. Measurement of Blood Pressure"), ("paragraph", "The ferry left the"),
      ("heading", "3.4.3. Estimation of Fasting Glucose"), ("paragraph", "before the wind rose."),
      ("heading", "3.5. Investigations"), ("paragraph", "and the crew kept")],
     [(3, "3.4.2. Measurement of Blood Pressure"), (3, "3.4.3. Estimation of Fasting Glucose"),
      (2, "3.5. Investigations")]),
    # Section heads at the body's size in small capitals led by a Roman numeral ("II. Related
    # Work") and italic subsection heads led by a capital ("A. Global Sensitivity"): the numeral
    # or the letter once opened a list item, and the head was read as body text.
    ("small_capitals_heads.pdf",
     [("heading", "I. Introduction"), ("paragraph", "The ferry left the"),
      ("heading", "II. Related Work"), ("paragraph", "before the wind rose."),
      ("heading", "A. Global Sensitivity"), ("paragraph", "was loaded with crates"),
      ("heading", "B. Smooth Sensitivity"), ("paragraph", "with heavy canvas all"),
      ("heading", "III. Individual Privacy"), ("paragraph", "and the crew kept")],
     [(2, "I. Introduction"), (2, "II. Related Work"), (3, "A. Global Sensitivity"),
      (3, "B. Smooth Sensitivity"), (2, "III. Individual Privacy")]),
    # Numbered heads set like the body, each on a line of its own: the sequence of their numbers
    # confirms them, across the page break too ("2.5" after "2.4"). A number out of the sequence
    # ("7.2") and a paragraph line that opens with a number as it wraps ("2.6") stay body text.
    ("plain_numbered_heads.pdf",
     [("paragraph", "The ferry left the"), ("heading", "2.3 Field Methods of the Survey"),
      ("paragraph", "at dawn and crossed"),
      ("heading", "2.4 Counting the Crates on the Deck of the Ferry"),
      ("paragraph", "the wind rose. Its"), ("paragraph", "The crates were counted twice,"),
      ("heading", "2.5 Results"), ("paragraph", "crates of apples, and"),
      ("paragraph", "7.2 Other Notes"), ("paragraph", "heavy canvas all the")],
     [(2, "2.3 Field Methods of the Survey"),
      (2, "2.4 Counting the Crates on the Deck of the Ferry"), (2, "2.5 Results")]),
    ("stacked_title.pdf",
     [("heading", "From Harbour to Harvest"), ("paragraph", "The ferry left the"),
      ("paragraph", "of apples, and the")],
     [(2, "From Harbour to Harvest")]),
    ("banner_title.pdf",
     [("heading", "Harbour days are made of salt and the tides that the crews quiet hearts "
                  "cannot hold!"),
      ("paragraph", "This is a note on the ferry."), ("paragraph", "The crew waits ashore.")],
     [(2, "Harbour days are made of salt and the tides that the crews quiet hearts cannot "
          "hold!")]),
    ("raised_letter_title.pdf",
     [("heading", "LATEX support for Open"), ("paragraph", "Mary Ellen Stone November"),
      ("paragraph", "The ferry left the"), ("paragraph", "before the wind rose."),
      ("paragraph", "and the crew kept"), ("paragraph", "By noon the wind"),
      ("paragraph", "the northern shore. The"), ("paragraph", "into the lee of")],
     [(1, "LATEX support for Open Sans Version 1.1")]),
    # Large bold lines that leave their statement open are body text: a colon over the one word
    # it introduces, and a clause ending in a semicolon. A title going on in words after a colon
    # stays a title.
    ("open_statements.pdf",
     [("heading", "Harbour Rules: a guide for the crews"), ("paragraph", "The ferry left the"),
      ("paragraph", "before the wind rose."), ("paragraph", "and the crew kept"),
      ("paragraph", "at dawn and crossed"),
      ("paragraph", "For more information: harbour.org/rules"),
      ("paragraph", "was loaded with crates"), ("paragraph", "DISABLE;"),
      ("paragraph", "and the crew kept")],
     [(1, "Harbour Rules: a guide for the crews")]),
    # Bold points down a margin, each wrapped over two lines with a blank line between them, once
    # stacked into one heading: each is a paragraph of its own.
    ("margin_points.pdf",
     [("heading", "Field Survey of the Bay"),
      ("paragraph", "Count the crates On every crossing"),
      ("paragraph", "Cover the deck Before the wind"),
      ("paragraph", "Keep the notes Of each season"), ("paragraph", "The ferry left the"),
      ("paragraph", "before the wind rose."), ("paragraph", "and the crew kept")],
     [(1, "Field Survey of the Bay")]),
    # A syntax figure's statement line in bold alone, among bold labels with their clauses after
    # them, is one of the figure's lines, no heading.
    ("syntax_figure.pdf",
     [("heading", "Row Rules"), ("paragraph", "The ferry left the"),
      ("paragraph", "Names the rule for row access"), ("paragraph", "CREATE RULE <rule name>"),
      ("paragraph", "Names the table the rule guards"), ("paragraph", "ON <table name>"),
      ("paragraph", "Applies the rule to all references"),
      ("paragraph", "ENFORCED FOR ALL ACCESS"), ("paragraph", "Tests the user and the group"),
      ("paragraph", "WHERE <logic to test>"), ("paragraph", "and the crew kept")],
     [(1, "Row Rules")]),
]


# (fixture, the nodes in order as (type, whole text))
ORDER_CASES = [
    # Sub-items led by a hyphen drawn apart from their text are items each, under larger points.
    ("slide_items.pdf",
     [("heading", "Field Survey Plan"), ("item", "\u2022 Three seasons of visits"),
      ("item", "- Spring walks on every route"), ("item", "- Summer counts of hedges"),
      ("item", "- Autumn notes on the ditches"), ("item", "\u2022 One crew for each valley"),
      ("item", "- Two walkers and one driver"), ("item", "- A fixed order of stops"),
      ("heading", "What We Found"), ("item", "\u2022 Hedges held steady"),
      ("item", "- Fewer gaps than the year before"), ("item", "- New planting in the north"),
      ("item", "\u2022 Ditches ran full"), ("item", "- Wet third season"),
      ("item", "- Two fields under water")]),
    # Bold numbered questions are items, over lettered parts and over a line of instructions.
    ("exam_questions.pdf",
     [("heading", "Final Examination in Field Surveys"),
      ("paragraph", "Answer every question in the space below it. Each question carries the same "
                    "weight, and partial answers earn partial marks."),
      ("item", "1. Name the three seasons of the survey and say which was the wettest."),
      ("item", "2. Explain why the notes of one season can be laid beside those of the next, and "
               "what the fixed order of stops adds to the counts."),
      ("item", "3. Give two reasons for counting hedges and ditches on the same route."),
      ("item", "(a) in the spring;"), ("item", "(b) in the autumn."),
      ("item", "4. What did the crew cover the crates with?"),
      ("paragraph", "Write one word, and say what it kept from the crates."),
      ("item", "5. Describe the route along the river in a few sentences, naming at least two of "
               "the stops where the counts were taken."),
      ("item", "6. Why were the counts of the third season lower?")]),
    # A wrapped line starting with a number out of the items' order runs on in its item.
    ("wrapped_number.pdf",
     [("paragraph", None),
      ("item", "1. The share of fields under water was counted on every route."),
      ("item", "2. The share rose steadily from year to year in the wet season, reaching a level "
               "of 1. Since the counts of that season were taken late, the crew checked each "
               "twice."),
      ("item", "3. The notes of each season were laid beside those of the year before."),
      ("paragraph", None)]),
    # A displayed formula under an item's text, and one under a marker standing alone, are the
    # item's: no piece of them is a node of its own, and no item is its marker alone.
    ("formula_items.pdf",
     [("paragraph", None),
      ("item", "1. Show that the counts of every route follow the density 1 (x \u2212 \u00b5) "
               "f(x) = \u221a exp . \u03c3 2 \u03c0 2\u03c3 where \u00b5 is the mean count and "
               "\u03c3 its spread over the seasons."),
      ("item", "2. 1 (x \u2212 \u00b5) f(x) = \u221a exp . \u03c3 2 \u03c0 2\u03c3"),
      ("paragraph", None)]),
    # A large radical sign drawn across its formula's line is no node of its own.
    ("displayed_radicals.pdf",
     [("paragraph", None), ("paragraph", "\u221a s = (x \u2212 \u00b5) + (y \u2212 \u03bd)"),
      ("paragraph", None), ("paragraph", "\u221a s = (x \u2212 \u00b5) + (y \u2212 \u03bd)"),
      ("paragraph", None), ("paragraph", "\u221a s = (x \u2212 \u00b5) + (y \u2212 \u03bd)"),
      ("paragraph", None)]),
]


@pytest.mark.parametrize("name,expected", ORDER_CASES, ids=[case[0] for case in ORDER_CASES])
def test_items_and_formulas_in_order(name, expected):
    found = nodes(zirivar.Document.open(str(FIXTURES / name)))
    assert [(kind, text if want is not None else None)
            for (kind, text), (_, want) in zip(found, expected)] == expected
    assert len(found) == len(expected)


@pytest.mark.parametrize("name,expected,outline", CASES, ids=[case[0] for case in CASES])
def test_heads_and_titles_in_order(name, expected, outline):
    doc = zirivar.Document.open(str(FIXTURES / name))
    assert [(kind, opening(text, len(want.split()))) for (kind, text), (_, want)
            in zip(nodes(doc), expected)] == expected
    assert len(nodes(doc)) == len(expected)
    assert [(entry["level"], entry["text"]) for entry in doc.outline()] == outline


def test_numbered_head_under_a_head_is_a_head_of_its_own():
    # A subsection head set on the line right under its section's head once ran on in it
    # ("3.2 Social and Emotional Health 3.2.1 Emotional wellbeing").
    found = nodes(zirivar.Document.open(str(FIXTURES / "stacked_numbered_heads.pdf")))
    assert [text for kind, text in found if kind == "heading"] == [
        "3.2 Social and Emotional Health", "3.2.1 Emotional wellbeing", "3.2.2 Friends and family"]


def test_contents_lines_are_no_heads():
    # Contents entries numbered like the heads after them, a blank line apart (with dot leaders,
    # with page numbers far right, and a run with no page numbers): none is a heading, and the
    # plain "1.1 Scope" under the bold "1 Introduction" on the next page is.
    doc = zirivar.Document.open(str(FIXTURES / "contents_page.pdf"))
    assert [(entry["level"], entry["text"]) for entry in doc.outline()] == [
        (1, "Contents"), (2, "1 Introduction"), (3, "1.1 Scope")]


def test_run_in_head_parts_from_its_paragraph():
    # The regular weight after the bold run-in head is the paragraph's whole first line.
    doc = zirivar.Document.open(str(FIXTURES / "run_in_subheads.pdf"))
    found = nodes(doc)
    head = found.index(("heading", "2.1 Counts."))
    assert found[head + 1][1].startswith("the harbour at dawn and crossed the bay")


def test_display_pieces_stay_in_their_item():
    # A formula displayed under an item's sentence, its parts set wide apart around a large
    # radical sign, is the item's: no part of it is an item of its own without a marker.
    found = nodes(zirivar.Document.open(str(FIXTURES / "display_in_item.pdf")))
    items = [text for kind, text in found if kind == "item"]
    assert items[0] == ("(a) Find the value of the density at the mean, where "
                        "1 | x \u2212 \u00b5 | p = \u221a exp , \u03c3 2\u03c0 2\u03c3")
    assert all(re.match(r"\(\w\) ", text) for text in items)


def corpus_file(name):
    path = CORPUS / name
    if not path.exists():
        pytest.skip(f"corpus file {name} not present")
    return zirivar.Document.open(str(path))


def test_paper_subsection_heads_sit_under_their_sections():
    doc = corpus_file("issue18911.pdf")
    outline = [(entry["level"], entry["text"]) for entry in doc.outline()]
    sections = {text.split(".")[0]: level for level, text in outline
                if re.match(r"\d+\. [A-Z]", text)}
    subsections = [(level, text) for level, text in outline if re.match(r"\d+\.\d+ [A-Z]", text)]
    assert [text for _, text in subsections] == [
        "3.1 Traces", "3.2 Trace Trees", "3.3 Blacklisting", "4.1 Nesting Algorithm",
        "4.2 Blacklisting with Nesting", "5.1 Optimizations", "5.2 Register Allocation",
        "6.1 Calling Compiled Traces", "6.2 Trace Stitching", "6.3 Trace Recording",
        "6.4 Preemption", "6.5 Calling External Functions", "6.6 Correctness"]
    assert all(level == sections[text.split(".")[0]] + 1 for level, text in subsections)
    # Each head is a node of its own: the paragraph under it starts with its own words.
    found = nodes(doc)
    after = found[found.index(("heading", "4.1 Nesting Algorithm")) + 1]
    assert after == ("paragraph", after[1]) and after[1].startswith("The key insight is that")


@pytest.mark.parametrize("name,title", [
    ("issue1512r.pdf", "From Dictatorship to Democracy"),
    ("issue10640.pdf", "LATEX support for Open Sans Version 1.1"),
])
def test_title_on_several_lines_is_one_heading(name, title):
    doc = corpus_file(name)
    found = nodes(doc)
    assert found[0] == ("heading", title)
    assert doc.outline()[0]["text"] == title


def shared_file(folder, name):
    path = CORPUS.parent / folder / name
    if not path.exists():
        pytest.skip(f"corpus file {folder}/{name} not present")
    return zirivar.Document.open(str(path))


# (folder, file, outline entries the page shows as heads, lines the page sets as body text)
SHARED_HEADS = [
    # Numbered heads in the body's face and size, confirmed by their sequence across the pages.
    ("pdf-tables", "us-040.pdf",
     [(2, "5.4.8 Calculation of a Wildlife Criterion for the Florida Panther"),
      (2, "5.4.9 Comparison of GLWQI Criteria with WC Derived in this Report"),
      (2, "5.4.10 Uncertainty Analysis"), (2, "5.4.11 Sensitivity Analysis")],
     []),
    # A numbered head in bold, too long for a title by its look alone, under "3.5."; heads set
    # alike nest by their numbers' depth.
    ("pdf-camelot", "short_lines.pdf",
     [(3, "3.4.2. Measurement of blood pressure"), (3, "3.4.3. Estimation of fasting blood glucose"),
      (2, "3.5. Investigations"),
      (3, "3.5.1. Socio-economic and demographic particulars of households")],
     ["The following investigations were carried out in the selected HHs:"]),
    # A paper's sections in small capitals over lettered subsections in italics, a subsection's
    # prose setting a formula's symbols in italics under its head.
    ("pdf-regress/pdfminer", "issue-1061-colour-space-stack.pdf",
     [(2, "I. Introduction"), (2, "III. Related Work"), (2, "V. \u03f5-iDP for Numerical Queries"),
      (3, "A. Laplace mechanism"), (3, "B. Discrete Laplace mechanism")],
     []),
    # A paragraph set large at the end of a book.
    ("pdf-realworld", "pdkids.pdf", [],
     ["PD KIDS was compiled by BellonaTimes from public domain texts found in",
      "Project Gutenberg and Archive.org."]),
    # The author's name under the title, over an address and a date.
    ("pdf-realworld", "issue10640.pdf", [(1, "LATEX support for Open Sans Version 1.1")],
     ["Mohamed El Morabity"]),
    # A syntax figure's bold statement lines, and a back cover's bold points and its closing
    # "For more information:" line over an address.
    ("pdf-regress/docling", "redp5110_sampled.pdf",
     [(6, "Column mask"), (6, "INTERNATIONAL TECHNICAL SUPPORT ORGANIZATION")],
     ["ENFORCED FOR ALL ACCESS", "DISABLE;", "Implement roles and separation of duties",
      "Leverage row permissions on the database", "For more information: ibm.com/redbooks"]),
]


@pytest.mark.parametrize("folder,name,heads,body", SHARED_HEADS,
                         ids=[case[1] for case in SHARED_HEADS])
def test_shared_files_heads_as_the_page_shows_them(folder, name, heads, body):
    doc = shared_file(folder, name)
    outline = [(entry["level"], entry["text"]) for entry in doc.outline()]
    assert [entry for entry in outline if entry in heads] == heads
    found = nodes(doc)
    for line in body:
        assert any(kind == "paragraph" and line in " ".join(text.split()) for kind, text in found), line
        assert not any(line in " ".join(text.split()) for _, text in outline), line

