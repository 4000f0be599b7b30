"""Paragraphs, headings and lists found on untagged PDF pages by the default layout analyser and
detectors. The fixture is drawn by tests/fixtures/make_structure_fixtures.py: a 20 pt bold title,
14 pt bold numbered headings, 10 pt body lines, a bulleted and a numbered list, on two pages."""

import importlib.util
from pathlib import Path

import pytest

import zirivar
from conftest import walk_tree

REPORT = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "untagged_report.pdf"


@pytest.fixture(scope="module")
def report():
    return zirivar.Document.open(str(REPORT))


def test_outline_levels_come_from_font_sizes(report):
    outline = [(entry["level"], entry["text"], entry["page"]) for entry in report.outline()]
    # Levels are numbered once for the document from its heading sizes: the 14 pt heading on page 2
    # stays level 2 below the 20 pt title of page 1.
    assert outline == [
        (1, "Field Survey Report", 1),
        (2, "1 Introduction", 1),
        (2, "2 Methods", 1),
        (2, "3 Results", 2),
    ]


def test_json_tree_has_headings_paragraphs_and_grouped_lists(report):
    elements = report.to_json()["elements"]
    kinds = [element["type"] for element in elements]
    assert kinds[0] == "heading" and elements[0]["source"] == "heuristic:HeadingDetector"
    assert elements[0]["confidence"] == pytest.approx(0.8)

    lists = [element for element in elements if element["type"] == "list"]
    assert [(lst["ordered"], [item["text"] for item in lst["children"]]) for lst in lists] == [
        (False, ["\u2022 Hedges were counted", "\u2022 Ditches were measured", "\u2022 Fields were mapped"]),
        (True, ["1. Collect the samples", "2. Weigh each sample", "3. Record the results"]),
    ]
    for lst in lists:
        assert lst["source"] == "heuristic:ListDetector"
        assert {item["type"] for item in lst["children"]} == {"list_item"}

    # Each list sits in its section of the text: the bullets under "1 Introduction", the numbered
    # list under "2 Methods", each with body text before it.
    order = [(element["type"], element.get("text", "")) for element in elements]
    intro = order.index(("heading", "1 Introduction"))
    methods = order.index(("heading", "2 Methods"))
    bullets, numbered = (elements.index(lst) for lst in lists)
    assert intro < bullets < methods < numbered
    assert kinds[intro + 1] == "paragraph" and kinds[methods + 1] == "paragraph"

    # Body lines stay paragraphs and keep their text; no body line became a heading or list item.
    body = [element["text"] for element in elements if element["type"] == "paragraph"]
    assert body[0].startswith("The survey covered the northern valley")
    assert not any(text.startswith(("1 ", "2 ", "3 ", "\u2022")) for text in body)
    headings = [element for element in elements if element["type"] == "heading"]
    assert [heading["page"] for heading in headings] == [0, 0, 0, 1]


def test_processability_reports_the_heuristic_pages(report):
    status = report.processability()
    assert status.is_processable
    assert status.degradations == [{"kind": "HeuristicStructure", "pages": 2}]
    assert status.blockers == []


HEADINGS = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "headings.pdf"


@pytest.fixture(scope="module")
def headings():
    return zirivar.Document.open(str(HEADINGS))


def test_headings_are_lines_set_apart_and_levels_hold_for_the_document(headings):
    # The 11 pt bold heads keep level 2 on every page below the 18 pt title of page 1; the plain
    # title is a heading; the author line (11 pt, names split by a comma) and the caption starting
    # with a bold label are not; the 8 pt bold running header is not.
    outline = [(entry["level"], entry["text"], entry["page"]) for entry in headings.outline()]
    assert outline == [
        (1, "A Plain Larger Title", 1),
        (2, "1 Introduction", 1),
        (2, "2 Methods", 2),
        (2, "3 Results", 3),
        (2, "4 Discussion", 4),
    ]
    first_page = [(element["type"], element["text"]) for element in headings.to_json()["elements"]
                  if element["page"] == 0]
    # (each name's raised mark is read on the name, as a script of its last letter)
    assert ("paragraph", "Ann Lee\u2217 , Bob Roe\u2217") in first_page
    assert ("paragraph", "Figure 1. A caption in plain text follows the label.") in first_page


def test_running_header_repeated_on_the_pages_is_an_artifact(headings):
    # From the third page on the header has stood at its place twice before and is set apart as it
    # is read; its first two pages are set apart once the document is read.
    elements = headings.to_json()["elements"]
    for page in range(4):
        texts = [element.get("text", "") for element in elements if element["page"] == page]
        assert "Journal of Careful Tests" in headings.page(page + 1).text()
        assert "Journal of Careful Tests" not in texts, page
        assert texts, page


LABELLED = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "labelled_heads.pdf"


def test_section_label_run_stays_in_its_heading_on_a_page_in_columns():
    # Each page: a bold head whose label ("Part C.") is a run of its own, over two columns.
    doc = zirivar.Document.open(str(LABELLED))
    elements = doc.to_json()["elements"]
    assert [(element["type"], element["text"].split()[0]) for element in elements] == [
        ("heading", "Part"),
        ("paragraph", "amber"),
        ("paragraph", "birch"),
        ("heading", "Part"),
        ("paragraph", "acre"),
        ("paragraph", "basin"),
    ]
    assert [entry["text"] for entry in doc.outline()] == [
        "Part C. Treatment of the valley samples",
        "Part D. Results of the wet season",
    ]


RAISED = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "raised_signs.pdf"


def test_raised_dash_in_the_middle_of_a_line_is_no_item_marker():
    # A list of dash items in the left column; each line holds a raised "–" run of its own after
    # "[HCO3": a sign of the line, not the marker of another item. Set as a script on its word, it
    # joins the word, and the bracket after it goes on with it, as in a paragraph.
    elements = zirivar.Document.open(str(RAISED)).to_json()["elements"]
    assert [element["type"] for element in elements] == ["list", "paragraph"]
    assert [item["text"] for item in elements[0]["children"]] == [
        "\u2013 if the pH is normal with [HCO3\u2013] abnormal;",
        "\u2013 if the gap is high with [HCO3\u2013] normal;",
        "\u2013 if the rise in [HCO3\u2013] is small.",
    ]
    assert elements[1]["text"].startswith("birch brook")


EDGES = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "paragraph_edges.pdf"


def test_paragraphs_hold_whatever_their_pitch_and_edge():
    # Page 1 double spaced with indented first lines, page 2 set flush right, page 3 with hanging
    # first lines: each paragraph is one node holding all of its lines.
    elements = zirivar.Document.open(str(EDGES)).to_json()["elements"]
    got = [(element["page"], element["type"], element["text"].split()[0], element["text"].split()[-1])
           for element in elements]
    ferry = ("paragraph", "The", "way.")
    village = ("paragraph", "Nobody", "farmers.")
    assert got == [
        (0, *ferry), (0, "paragraph", "Then", "crate."), (0, *village),
        (1, *ferry), (1, "paragraph", "And", "crate."),
        (2, *ferry), (2, "paragraph", "Then", "crate."), (2, *village),
    ]


MARKERS = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "list_markers.pdf"


def test_items_hold_their_marker_text_and_continued_lines():
    # Bullets, numbers and reference marks set a tab apart from their text, whose second line
    # continues under the text: each item is one node with its marker and both lines, on the page
    # read by spans and on the page read by characters.
    elements = zirivar.Document.open(str(MARKERS)).to_json()["elements"]
    texts = [
        "Count the hedges along the river and note where each one was cut back",
        "Measure the ditches at every stop and write the depth beside the count",
        "Map the fields that flooded in the third season and mark the wettest",
    ]
    for page in range(2):
        on_page = [element for element in elements if element["page"] == page]
        assert [element["type"] for element in on_page] == ["paragraph", "list", "list", "paragraph"]
        bullets, numbered = on_page[1], on_page[2]
        assert (bullets["ordered"], numbered["ordered"]) == (False, True)
        assert [item["text"] for item in bullets["children"]] == ["\u2022 " + text for text in texts]
        assert [item["text"] for item in numbered["children"]] == (
            [f"{n}. {text}" for n, text in enumerate(texts, 1)]
            + [f"[{n}] {text}" for n, text in enumerate(texts, 1)])


LEVELS = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "heading_levels.pdf"


def test_heading_sizes_keep_one_level_for_the_document():
    # 24 pt title, 16 pt heads, 13 pt subheads, 11 pt bold subsubheads: each size one level on
    # every page, the third page holding only the two smallest; the title drawn in two pieces and
    # the number set apart from its head are one heading each; the author and date lines and the
    # row of ornaments under the title are no headings.
    doc = zirivar.Document.open(str(LEVELS))
    assert [(entry["level"], entry["text"], entry["page"]) for entry in doc.outline()] == [
        (1, "The Crazy Ones", 1),
        (2, "1 Introduction", 1),
        (2, "2 Methods", 2),
        (3, "2.1 Samples", 2),
        (4, "2.1.1 Soil", 2),
        (3, "2.2 Counts", 3),
        (4, "2.2.1 Weights", 3),
    ]
    elements = doc.to_json()["elements"]
    for needle in ("Ann Lee, Bob Roe and Cy Poe", "March 3, 2016", "kikikikikikikik"):
        holder = next(element for element in elements if needle in element["text"])
        assert holder["type"] == "paragraph", needle


RUNNING = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "running_heads.pdf"


def test_running_heads_go_whole_and_a_recurring_section_head_stays():
    # Odd and even running heads drawn in pieces of two sizes leave no piece in the tree; the
    # section head back at the top of pages 1, 4 and 6 is a heading there every time.
    doc = zirivar.Document.open(str(RUNNING))
    elements = doc.to_json()["elements"]
    assert [(element["page"], element["text"]) for element in elements if element["type"] != "paragraph"] == [
        (0, "Exercises"), (3, "Exercises"), (5, "Exercises")]
    for element in elements:
        for piece in ("FIELD NOTES", "NORTHERN VALLEY", "VOL. X", "et al."):
            assert piece not in element.get("text", ""), (piece, element)
    assert "FIELD NOTES ON RIVERS AND HEDGES" in doc.page(1).text()


NUMBERED = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "numbered_heads.pdf"


def test_numbered_heads_are_headings_and_their_paragraphs_no_items():
    # Numbered bold heads right above their paragraphs (one block with them): each head is a
    # heading and its paragraph a paragraph. Items are the lines with markers: the bullets under
    # the colon (the paragraph after them, set at their text's edge, is none of them) and the
    # references, the second of which runs on into a line starting "Python." (a word, no label).
    doc = zirivar.Document.open(str(NUMBERED))
    nodes = []
    for element in doc.to_json()["elements"]:
        if element["type"] == "list":
            nodes += [("item", item["text"]) for item in element["children"]]
        else:
            nodes.append((element["type"], element["text"]))
    assert [(kind, text.split()[0]) for kind, text in nodes] == [
        ("heading", "1."), ("paragraph", "The"),
        ("heading", "2."), ("paragraph", "The"),
        ("item", "\u2022"), ("item", "\u2022"), ("item", "\u2022"),
        ("paragraph", "In"),
        ("heading", "References"),
        ("item", "[1]"), ("item", "[2]"),
        ("paragraph", "Nobody"),
    ]
    assert nodes[1][1].endswith("tell the farmers.") and nodes[3][1].endswith("as follows:")
    assert nodes[6][1] == "\u2022 The third book held the state of the canvas."
    assert nodes[10][1] == (
        "[2] Roe, B. Starkiller: counting crates on the river ferries of the "
        "Python. In Master's Thesis, 2004.")
    assert [entry["text"] for entry in doc.outline()] == ["1. Introduction", "2. Overview", "References"]


AUTHORS = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "author_lines.pdf"


def test_a_line_of_two_authors_names_is_no_heading():
    # Under each page's title a bold line of two names, larger than the body: split by a middle
    # dot (page 1) or set apart in two halves of the page (page 2). The outline holds the title
    # and "Abstract" only, and the names stay in the tree as text of their page.
    doc = zirivar.Document.open(str(AUTHORS))
    title = "Counting Crates on the River Ferries"
    assert [(entry["level"], entry["text"], entry["page"]) for entry in doc.outline()] == [
        (1, title, 1), (2, "Abstract", 1), (1, title, 2), (2, "Abstract", 2)]
    elements = doc.to_json()["elements"]
    for page, names in ((0, ["Ann Lee \u00b7 Bob Roe"]), (1, ["Ann Lee", "Bob Roe"])):
        texts = []
        for element in elements:
            if element["page"] == page and element["type"] != "heading":
                texts += [span["text"] for span in element.get("spans", [])] + [element.get("text", "")]
        for name in names:
            assert any(name in text for text in texts), (page, name)


WRAP = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "picture_wrap.pdf"
REPORT_HEADS = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "test_report.pdf"
STORY_END = "And the little boat went out to sea."


def test_a_paragraph_set_around_a_picture_stays_whole():
    # A story paragraph whose lines end (page 1) or start (page 2) along a round picture's outline,
    # some of them ending a sentence beside it, then a second paragraph after a blank line.
    doc = zirivar.Document.open(str(WRAP))
    got = [(element["page"], element["type"], element["text"]) for element in doc.to_json()["elements"]]
    assert [(page, kind, text.split()[0]) for page, kind, text in got] == [
        (0, "paragraph", "The"), (0, "paragraph", "Nobody"),
        (1, "paragraph", "The"), (1, "paragraph", "Nobody")]
    for page in range(2):
        story = got[2 * page][2]
        assert story.startswith("The little boat woke up early.") and story.endswith(STORY_END)
        assert "about the wind. Everybody liked the song." in story
        assert got[2 * page + 1][2].endswith("tell the farmers.")


def test_heads_on_lines_of_their_own_stand_apart_from_the_paragraphs():
    # Heads in lower case ("xpcshell (X)", the second in bold) each on a line of its own at the
    # body's pitch, between paragraphs ending in full stops; a last bold head fills most of the
    # measure.
    elements = zirivar.Document.open(str(REPORT_HEADS)).to_json()["elements"]
    texts = [element["text"] for element in elements]
    assert [text.split()[0] for text in texts] == [
        "compiled-code", "The", "xpcshell", "By", "reftest", "Nobody", "Counts", "The"]
    assert texts[0] == "compiled-code (B)" and texts[2] == "xpcshell (X)" and texts[4] == "reftest (R)"
    assert texts[6] == "Counts of the crates at every stop on the way"
    assert texts[1].endswith("all the way.") and texts[5].endswith("tell the farmers.")
    assert texts[7].endswith("all the way.")


SHARED_PDFS = Path(__file__).resolve().parents[2] / ".." / "shared" / "corpus"


def test_a_pages_only_text_is_never_a_running_line():
    # The same line at the same place near the top of every page, and nothing else on the pages:
    # once two pages had shown it, it was set apart as a running head and pages 3 and 4 had no node.
    cases = [(REPORT.parent / "sole_lines.pdf", ["A single line standing alone"] * 4)]
    habibi = SHARED_PDFS / "pdf-samples" / "habibi-rotated.pdf"
    if habibi.exists():
        cases.append((habibi, None))
    for path, want in cases:
        doc = zirivar.Document.open(str(path))
        texts = {}
        for element in doc.to_json()["elements"]:
            texts.setdefault(element["page"], []).append(element.get("text", ""))
        assert sorted(texts) == list(range(doc.page_count)), (path.name, texts)
        if want is not None:
            assert [texts[page] for page in sorted(texts)] == [[text] for text in want]


REGISTER = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "register_items.pdf"


def test_a_bullet_line_running_on_at_the_column_edge_keeps_its_wrapped_lines():
    # Bullets set as a gazette sets them (the bullet a little above its line, the wrapped lines
    # back at the column's edge) under a colon and after a gap: each bullet's text stays whole in
    # one node, the line opening with a linked URL with the words before and after it. A numbered instruction ending in a colon
    # is an item; the smaller citation line under it is one paragraph, not split between the item
    # and the page.
    doc = zirivar.Document.open(str(REGISTER))
    for page in range(2):
        texts = [element.get("text", "") for element in doc.to_json()["elements"] if element["page"] == page]
        portal = [text for text in texts if "Federal Portal" in text]
        assert portal and portal[0].startswith("\u2022 Federal Portal: Go to https://www.example.gov"), (page, texts)
        assert portal[0].endswith("Follow the instructions for sending comments."), (page, texts)
        assert "Building Ground Floor" in next(text for text in texts if "Mail:" in text), (page, texts)
    elements = doc.to_json()["elements"]
    lists = [element for element in elements if element["type"] == "list"]
    assert [item["text"] for element in lists for item in element["children"]] == [
        "1. The authority citation for part 39 continues to read as follows:"]
    assert elements[-1]["type"] == "paragraph"
    assert elements[-1]["text"] == "Authority: 49 U.S.C. 106(g), 40113, 44701."


DINGBATS = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "dingbat_bullets.pdf"


def test_entries_led_by_a_symbol_font_bullet_keep_their_hanging_lines():
    # Each entry starts at its bullet (a smaller glyph of a dingbat font, read as the square it
    # draws) and holds its wrapped lines, which hang under its text: no node starts with a wrapped
    # line's words. The entries are the items of a list.
    elements = zirivar.Document.open(str(DINGBATS)).to_json()["elements"]
    assert elements[0].get("text") == "Taking the samples"
    items = [item for element in elements[1:] for item in element.get("children", [element])]
    assert [item["type"] for item in items] == ["list_item"] * 4
    entries = [item["text"] for item in items]
    assert [text.split()[:2] for text in entries] == [["\u25a0", "Each"], ["\u25a0", "The"], ["\u25a0", "the"],
                                                      ["\u25a0", "The"]]
    assert entries[0].endswith("on the boards (by hand)")
    assert entries[1].endswith("in the wind of the crossing")
    assert entries[2].endswith("in the first book")
    assert entries[3].endswith("the next village on the river")


POSTER = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "poster_names.pdf"


def test_a_large_head_beside_a_list_of_names_is_none_of_its_items():
    # The 48 pt head's box reaches over a row of 8 pt names led by initials: the head stands in a
    # node of its own and every name is an item of its own; the copyright line is in no heading.
    doc = zirivar.Document.open(str(POSTER))
    elements = doc.to_json()["elements"]
    items = [item["text"] for element in elements if element["type"] == "list"
             for item in element["children"]]
    assert items == ["A. Lee (North)", "B. Roe (South)", "C. Poe (North)", "D. Day (East)",
                     "E. Fox (West)", "F. Gray (South)", "G. Hill (North)", "H. Ives (East)",
                     "J. King (West)", "K. Long (South)"]
    assert [element["text"] for element in elements if "CREWS" in element.get("text", "")] == ["CREWS"]
    assert [entry["text"] for entry in doc.outline()] == ["Ferry Crews of the Valley"]


CAPITALS = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "capitals_heads.pdf"


def test_a_numbered_head_in_capitals_is_no_list_of_one_item():
    # Roman-numbered heads in small capitals, alone on their lines between paragraphs, stand in
    # nodes of their own outside any list; the numbered items in capitals under the colon stay a
    # list.
    elements = zirivar.Document.open(str(CAPITALS)).to_json()["elements"]
    outside = [element["text"] for element in elements if element["type"] != "list"]
    assert "I. INTRODUCTION" in outside and "II. METHODS" in outside
    lists = [[item["text"] for item in element["children"]]
             for element in elements if element["type"] == "list"]
    assert lists == [["1. APPLES FROM THE NORTH", "2. PEARS FROM THE SOUTH"]]


APART = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "apart_markers.pdf"


def structure_fixture_script():
    """The fixture script as a module, for the texts it draws."""
    path = Path(__file__).resolve().parents[1] / "fixtures" / "make_structure_fixtures.py"
    spec = importlib.util.spec_from_file_location("make_structure_fixtures", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_markers_set_apart_lead_their_items():
    # Each bullet belongs to the item it leads: an 11.4 pt Symbol bullet raised 2 pt over its 9.5 pt
    # line was once a paragraph of its own before an item without a marker, a bullet drawn as a text
    # object of its own far left of its line made the rows aligned lines, and answer choices numbered
    # one under another under their question were paragraphs.
    elements = zirivar.Document.open(str(APART)).to_json()["elements"]
    got = [(element["page"], element["type"], [item["text"] for item in element.get("children", [])] or element["text"])
           for element in elements]
    make = structure_fixture_script()
    assert got == [
        (0, "paragraph", " ".join(make.APART_INTRO)),
        (0, "list", ["\u2022 " + " ".join(pair) for pair in make.RAISED_ITEMS]),
        (0, "paragraph", make.APART_BETWEEN),
        (0, "list", ["\u2022 " + text for text in make.FAR_ITEMS]),
        (1, "paragraph", make.CHOICE_QUESTION),
        (1, "list", make.CHOICES),
    ]


def test_paragraphs_set_flush_right_stay_whole():
    # Ragged-left text: a paragraph's short last line, flush right, once read as an indented first
    # line and was cut from its paragraph.
    path = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "flush_right.pdf"
    elements = zirivar.Document.open(str(path)).to_json()["elements"]
    assert [(element["type"], element["text"]) for element in elements] == [
        ("paragraph", " ".join(lines)) for lines in structure_fixture_script().FLUSH_RIGHT_PARAGRAPHS]


SIZES = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "sizes_on_a_line.pdf"


def test_words_of_several_sizes_on_one_line_stay_in_its_node():
    # A bulleted sentence whose words change size along the line is one item, and a numbered head whose number is
    # set smaller than its title is one heading over its paragraph: the larger words were once cut from the item
    # ("This text is very small (8pt)." / "Useful for footnotes, ...") and the heads' paragraphs read as items.
    doc = zirivar.Document.open(str(SIZES))
    nodes = {}
    for node, page in walk_tree(doc):
        if isinstance(node.get("text"), str):
            nodes.setdefault(page, []).append((node["type"], " ".join(node["text"].split())[:40].strip()))
    body = "three seasons and recorded the state of"
    assert sorted(nodes) == [0, 1]
    for page, found in nodes.items():
        assert found[2:] == [
            ("list_item", "\u2022 This text is very small (8pt). Useful"),
            ("list_item", "\u2022 This text is normal as items are"),
            ("list_item", "\u2022 This item is set in the body size"),
            ("list_item", "\u2022 A last item of the list"),
            ("heading", "1. Introduction"), ("paragraph", body),
            ("heading", "2. Methods"), ("paragraph", body),
            ("heading", "3. Results"), ("paragraph", body),
        ], page


LINKED = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "linked_items.pdf"


def test_underlined_links_inside_an_items_sentence_stay_in_the_item():
    # Each link (underlined, under a link annotation) once ended the item: its words stood in a paragraph of their
    # own and the rest of the sentence opened a new item ("The register covers" / "65 economic activities." / ...).
    doc = zirivar.Document.open(str(LINKED))
    for page in (0, 1):
        nodes = [(node["type"], node["text"]) for node, at in walk_tree(doc)
                 if at == page and isinstance(node.get("text"), str)]
        assert [kind for kind, _ in nodes] == ["paragraph", "list_item", "list_item", "list_item", "paragraph"], nodes
        assert [" ".join(text.split()) for _, text in nodes[1:4]] == [
            "\u2022 The register covers 65 economic activities. These are listed by their codes in the classification"
            " (NACE rev 2) given in Annex II of the act.",
            "\u2022 Each facility reports its releases once a year to the authority of its country, which passes them"
            " on to the register.",
            "\u2022 Reports are checked by the agency before they are published.",
        ], page
    assert {link["url"] for link in doc.links()} >= {"https://example.org/nace", "https://example.org/agency"}


LOGO_HEADER = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "logo_header.pdf"


def test_a_title_beside_a_logo_stays_with_the_lines_set_under_it():
    # A header repeated on every page: a bold title beside a logo over two plain lines. On the pages read before
    # the header was known to run, the title alone was set apart as page furniture while the lines under it,
    # read as a block of their own, stayed: the title was lost from the tree, its second line kept.
    doc = zirivar.Document.open(str(LOGO_HEADER))
    for page in (0, 1):
        nodes = [(node["type"], " ".join(node["text"].split())) for node, at in walk_tree(doc)
                 if at == page and isinstance(node.get("text"), str)]
        assert nodes[:2] == [("heading", "Example Report 055"),
                             ("paragraph", "by the Field Survey Office www.example.org")], (page, nodes)
    assert "Example Report 055" in doc.text()
