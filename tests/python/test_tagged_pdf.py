"""Tagged PDFs: outline, tables and the JSON tree follow the structure tree; pagination artifacts
stay out of the structure."""

from pathlib import Path

import pytest

import zirivar

ROOT = Path(__file__).resolve().parents[2]
REPORT = ROOT / "tests" / "fixtures" / "tagged" / "report.pdf"
CORPUS = ROOT.parent / "shared" / "corpus" / "pdf-pdfplumber"
TAGGED_CORPUS = ["figure_structure.pdf", "hello_structure.pdf", "image_structure.pdf",
                 "pdf_structure.pdf", "word365_structure.pdf", "mcid_example.pdf"]
requires_corpus = pytest.mark.skipif(not CORPUS.is_dir(), reason="shared corpus not present")


@pytest.fixture(scope="module")
def report():
    return zirivar.Document.open(str(REPORT))


def texts(nodes):
    """Every text of a JSON subtree, depth first."""
    out = []
    for node in nodes:
        if "text" in node:
            out.append(node["text"])
        out.extend(texts(node.get("children", [])))
    return out


def test_outline_follows_heading_tags(report):
    assert [(entry["level"], entry["text"], entry["page"]) for entry in report.outline()] == [
        (1, "Annual Report", 1), (2, "Results", 2), (2, "Appendix notes", 4)]


def test_table_from_tags(report):
    tables = report.tables()
    assert len(tables) == 1
    table = tables[0]
    assert (table["rows"], table["cols"], table["first_page"]) == (3, 2, 2)
    assert [(cell["row"], cell["col"], cell["text"]) for cell in table["cells"]] == [
        (0, 0, "Metric"), (0, 1, "Value"), (1, 0, "Revenue"), (1, 1, "120"),
        (2, 0, "Costs"), (2, 1, "80")]


def test_json_tree_follows_sections_lists_and_actual_text(report):
    elements = report.to_json()["elements"]
    assert [node["type"] for node in elements] == ["section", "section", "section"]
    intro, results, appendix = elements
    assert [node["type"] for node in intro["children"]] == [
        "heading", "paragraph", "list", "paragraph", "paragraph", "paragraph"]
    numbered = intro["children"][2]
    assert numbered["ordered"] is True
    assert texts(numbered["children"]) == ["1. First finding about revenue",
                                          "2. Second finding about costs"]
    intro_texts = texts(intro["children"])
    assert "Ceci est un paragraphe en francais." in intro_texts
    assert "Kivo" in intro_texts and "K I V O" not in intro_texts  # /ActualText replaces
    # The paragraph's own text and its Link element's text are one paragraph.
    assert "Visit the site at example.com" in intro_texts
    assert [node["type"] for node in results["children"]] == ["heading", "table", "paragraph"]
    # The appendix opens on a page holding only a figure: its section still opens and holds the
    # notes of the next page instead of leaving them outside every section.
    assert texts(appendix["children"]) == ["Appendix notes", "Notes close the report."]


def test_pagination_artifacts_leave_the_structure(report):
    all_texts = texts(report.to_json()["elements"])
    assert all_texts, "the tree has text"
    for artifact in ("Kivo Annual Report 2026", "Confidential draft", "1", "2", "3", "4"):
        assert artifact not in all_texts
    suppressed = [w for w in report.warnings() if "FilteredArtifact" in w]
    # Page 2 writes its header's tag in lower case; it is removed like the others.
    assert suppressed == [
        f"[p{page}] FilteredArtifact: Suppressed 2 tagged pagination artifact span(s) and 1 "
        "repeated top/bottom residual span(s) from tagged PDF text output" for page in range(4)]


def test_links_of_tagged_document(report):
    assert [(link["url"], link["text"], link["page"]) for link in report.links()] == [
        ("https://example.com/", "example.com", 1)]


@requires_corpus
def test_corpus_tagged_structure():
    word = zirivar.Document.open(str(CORPUS / "word365_structure.pdf"))
    tables = word.tables()
    assert len(tables) == 1
    assert [cell["text"] for cell in tables[0]["cells"]][:3] == ["En-tête 1", "En-tête 2",
                                                                "En-tête 3"]
    assert [entry["text"] for entry in word.outline()] == ["Titre"]
    lists = [node for node in word.to_json()["elements"] if node["type"] == "list"]
    assert [node["ordered"] for node in lists] == [False, True]  # Disc, then Decimal

    plumber = zirivar.Document.open(str(CORPUS / "pdf_structure.pdf"))
    assert [(entry["level"], entry["text"]) for entry in plumber.outline()] == [
        (1, "Titre 1"), (2, "Titre 2"), (3, "Tableau")]


@requires_corpus
@pytest.mark.parametrize("name", TAGGED_CORPUS)
def test_corpus_tagged_files_answer_every_query(name):
    document = zirivar.Document.open(str(CORPUS / name))
    assert document.to_json()["elements"]
    document.outline()
    document.tables()
    document.images()
    document.links()
    assert document.processability().health in ("ok", "degraded")


ARTIFACTS = ROOT / "tests" / "fixtures" / "tagged" / "artifacts.pdf"


def test_images_carry_alt_text_and_artifact_images_are_left_out():
    document = zirivar.Document.open(str(ARTIFACTS))
    images = document.images()
    assert [(image["page"], image["format"], image["alt_text"]) for image in images] == [
        (1, "jpeg", "Company photo"), (1, "png", "Sales chart"), (1, "png", "Inline mark")]
    assert images[0]["data"].startswith(b"\xff\xd8")  # the JPEG as stored
    assert images[1]["data"].startswith(b"\x89PNG")
    warnings = document.warnings()
    assert "[p0] FilteredArtifact: Filtered 1 PDF image artifact(s) on this page " \
           "(1 pagination/header)" in warnings
    assert "[p0] FilteredArtifact: Filtered 2 PDF vector artifact(s) on this page " \
           "(1 background, 1 pagination/header)" in warnings
    suspected = [w for w in warnings if "SuspectedArtifact" in w]
    assert [w[:4] for w in suspected] == ["[p0]", "[p1]"]
    # Neither the artifact header rule nor the page background becomes a table edge.
    assert document.tables() == []


TAGGED = ROOT / "tests" / "fixtures" / "tagged"


def shape(nodes):
    """(type, text) of every node of a JSON subtree, nested as the tree is."""
    return [(node["type"], node.get("text", ""), shape(node.get("children", [])))
            for node in nodes]


def test_links_over_part_of_a_line_leave_the_tree_whole():
    document = zirivar.Document.open(str(TAGGED / "partial_links.pdf"))
    # One section, one paragraph, one list of two items: the links' rectangles end inside words
    # ("for", "good", "there"), and the tree still shows each element's words once and whole.
    assert shape(document.to_json()["elements"]) == [
        ("section", "", [
            ("paragraph", "Intro text see here for more", []),
            ("list", "", [("list_item", "Apples are good see there ok", []),
                          ("list_item", "Pears are fine", [])])])]
    # Each link keeps its own anchor: the words whose middle its rectangle holds.
    assert [(link["url"], link["text"]) for link in document.links()] == [
        ("https://example.com/see", "see here"), ("https://example.com/there", "see there")]
    # The layout Markdown links the same whole words.
    markdown = document.markdown()
    assert "[see here](https://example.com/see) for more" in markdown, markdown
    assert "good" in markdown and "[see there](https://example.com/there) ok" in markdown, markdown
    assert not [w for w in document.warnings() if "still open" in w]


def test_an_element_set_on_several_lines_is_one_node():
    document = zirivar.Document.open(str(TAGGED / "element_lines.pdf"))
    elements = document.to_json()["elements"]
    assert shape(elements[:4]) == [
        ("heading", "A heading set on two lines", []),
        # The hyphen that ends a line is kept as printed.
        ("paragraph", "This paragraph is a well-known example that runs on three lines.", []),
        ("paragraph", "A second paragraph in two marked parts.", []),
        ("list", "", [("list_item", "1. First item that wraps onto a second line", []),
                      ("list_item", "2. Second item", [])])]
    assert [entry["text"] for entry in document.outline()] == ["A heading set on two lines"]
    tables = document.tables()
    assert [[cell["text"] for cell in table["cells"]] for table in tables] == [
        ["Total revenue", "120", "Costs", "80"]]


def test_declared_tables_of_one_row_or_column_read_as_text_in_place():
    # Tables a PDF's structure uses for layout (one cell around a title, one row of labels, one
    # column of notes) are text where they stand; the two-by-two table between them stays a table.
    document = zirivar.Document.open(str(TAGGED / "layout_tables.pdf"))
    tables = document.tables()
    assert [(table["rows"], table["cols"], [cell["text"] for cell in table["cells"]])
            for table in tables] == [(2, 2, ["Item", "Qty", "Bolt", "4"])]
    elements = document.to_json()["elements"]
    assert [(node["type"], node.get("text")) for node in elements] == [
        ("paragraph", "Quarterly Report"),
        ("paragraph", "Sales rose in every region this quarter."),
        ("paragraph", "Name Date Signature"),
        ("table", None),
        ("paragraph", "First note"),
        ("paragraph", "Second note"),
        ("paragraph", "Third note"),
        ("paragraph", "The end of the report.")]


def test_an_element_running_on_to_the_next_page_is_one_node():
    document = zirivar.Document.open(str(TAGGED / "element_across_pages.pdf"))
    elements = document.to_json()["elements"]
    assert [(node["type"], node["text"]) for node in elements] == [
        ("paragraph", "A paragraph that starts near the foot of one page and ends at the top of the "
                      "next."),
        ("paragraph", "Then another paragraph.")]


def test_structure_items_without_visible_text_are_not_reported_as_lost():
    # A lone space, a drawn rule and nothing at all under their own MCIDs have no text to lose; the
    # paragraph whose MCID the content never marks has.
    document = zirivar.Document.open(str(TAGGED / "blank_marks.pdf"))
    assert document.text().splitlines()[0] == "The first paragraph."
    unmatched = [w for w in document.warnings() if "could not be matched" in w]
    assert unmatched == ["[p0] PartialExtraction: Tagged PDF structure tree on page 0 referenced "
                         "1 text item(s) that could not be matched to extracted spans"]


@requires_corpus
def test_word_tagged_pdf_whose_blank_marks_bind_nothing_reports_no_lost_items():
    # Word marks each space between runs as content of its own; every visible word is bound.
    document = zirivar.Document.open(str(CORPUS / "2023-06-20-PV.pdf"))
    assert "PROCÈS-VERBAL" in document.text()
    assert not [w for w in document.warnings() if "could not be matched" in w]


def test_a_paragraph_with_inline_links_is_one_node():
    # The links' marked content, their annotations and the rules underlining them sit inside the
    # paragraph: it stays one node, its link runs joined where they touch ("standards-compliant").
    document = zirivar.Document.open(str(TAGGED / "inline_links.pdf"))
    assert shape(document.to_json()["elements"]) == [
        ("paragraph", "The viewer renders Portable Document Format (PDF) files using the web "
                      "standards-compliant HTML5 canvas. The project is led by a team.", []),
        ("paragraph", "Another paragraph follows.", [])]
    # The link hints inside the paragraph keep their own words, the first across its line break.
    assert [(link["url"], link["text"]) for link in document.links()] == [
        ("https://example.com/pdf", "Portable Document Format"),
        ("https://example.com/standards", "web standards")]


def test_sibling_sections_keep_the_nesting_of_the_structure_tree():
    document = zirivar.Document.open(str(TAGGED / "sibling_sections.pdf"))
    # Three sibling sections stay siblings, though the first closes with its subsection on one
    # span and the third holds a section that draws no text; the formulas stay where they stand
    # in their paragraph, and the role-mapped verbatim block is one code block, a line per line.
    assert shape(document.to_json()["elements"]) == [
        ("section", "", [
            ("heading", "1 Numbers", []),
            ("section", "", [
                ("heading", "1.1 Primes", []),
                ("paragraph", "Let p be a prime, then ap = a mod p.", [])])]),
        ("section", "", [
            ("heading", "2 Code", []),
            ("code_block", "def square(x):\nreturn x * x\nprint(square(3))", [])]),
        ("section", "", [
            ("heading", "3 End", []),
            ("paragraph", "The last section.", [])])]
    assert [(entry["level"], entry["text"]) for entry in document.outline()] == [
        (1, "1 Numbers"), (2, "1.1 Primes"), (1, "2 Code"), (1, "3 End")]
    assert not [w for w in document.warnings() if "still open" in w or "SectionEnd" in w]


def test_browser_print_paragraphs_are_whole_and_its_table_is_one():
    # A browser's print: text set in divs is runs of NonStruct pieces, links and a word of code,
    # with no P around it. Inline elements never end a paragraph; the two paragraphs one div holds
    # flat are told apart by the gap between them; the table is its Table element's rows.
    document = zirivar.Document.open(str(TAGGED / "browser_print.pdf"))
    assert shape(document.to_json()["elements"]) == [
        ("heading", "The Viewer", []),
        ("paragraph", "The viewer renders Portable Document Format files using the web "
                      "standards-compliant canvas element. When wasm is available the viewer "
                      "decodes images faster than with the plain script decoder, and the project "
                      "is led by a small team of volunteers.", []),
        ("paragraph", "The first paragraph of this division runs over two lines, so that its "
                      "second line ends short.", []),
        ("paragraph", "The second paragraph of the division follows after a gap and points to "
                      "more reading on the subject.", []),
        ("heading", "Details", []),
        ("list", "", [("list_item", "First item of the list", []),
                      ("list_item", "Second item with a link", [])]),
        ("table", "", []),
        ("paragraph", "Closing words.", [])]
    # The row led by a header cell stays the table's third row.
    assert [(table["rows"], table["cols"], [(cell["row"], cell["col"], cell["text"])
                                            for cell in table["cells"]])
            for table in document.tables()] == [
        (3, 2, [(0, 0, "Name"), (0, 1, "Value"), (1, 0, "Width"), (1, 1, "12"),
                (2, 0, "Height"), (2, 1, "34")])]
    assert [link["text"] for link in document.links()] == [
        "Portable Document Format", "web standards", "a small team", "more reading", "link"]


def test_browser_print_cells_join_their_links_and_keep_printed_addresses():
    # Links set right against the text around them in a cell join it without a space, as in a
    # paragraph; the address a style sheet prints after a link is drawn outside every marked
    # content, right under the cell's lines: it stays in that cell, not in the page's last
    # paragraph.
    document = zirivar.Document.open(str(TAGGED / "browser_infobox.pdf"))
    assert shape(document.to_json()["elements"]) == [
        ("heading", "Viewer facts", []), ("table", "", []),
        ("paragraph", "The closing paragraph of the page ends here.", [])]
    cells = {(cell["row"], cell["col"]): cell["text"] for cell in document.tables()[0]["cells"]}
    assert cells[(0, 0)] == "Repository"
    assert cells[(0, 1)].startswith("example.org/viewer/")
    assert cells[(0, 1)].index("/viewer/") < cells[(0, 1)].index("(https://example.org/")
    assert cells[(1, 1)] == "2 July 2011[1]"


def test_latex_tagging_namespaces_items_notes_and_formulas():
    # PDF 2.0 namespaces whose role maps give the standard types: list items of a label and a
    # body are one item each, marker first; the text-units open no sections, so the two Sect
    # elements stay siblings; the footnote inside a paragraph follows it, one note of its label
    # and its text, and cuts nothing; the
    # inline formula stays in its sentence and the display formula is whole, its radical sign
    # (drawn outside any marked content) first.
    document = zirivar.Document.open(str(TAGGED / "latex_namespaces.pdf"))
    assert shape(document.to_json()["elements"]) == [
        ("section", "", [
            ("heading", "1 Primes", []),
            ("paragraph", "Let p be a prime, then", []),
            ("paragraph", "\u221ax", []),
            ("paragraph", "A sentence with a note that goes on after it.", []),
            ("paragraph", "1 The note text.", [])]),
        ("section", "", [
            ("heading", "2 Lists", []),
            ("paragraph", "Lists follow.", []),
            ("list", "", [("list_item", "1. a first item;", []),
                          ("list_item", "2. a second item.", [])])])]
    assert [(entry["level"], entry["text"]) for entry in document.outline()] == [
        (1, "1 Primes"), (1, "2 Lists")]
    assert not document.warnings()


REALWORLD = ROOT.parent / "shared" / "corpus" / "pdf-realworld"
requires_realworld = pytest.mark.skipif(not REALWORLD.is_dir(), reason="shared corpus not present")


def nodes_of(nodes, kind):
    """Every node of a JSON subtree of the given type, depth first."""
    out = []
    for node in nodes:
        if node["type"] == kind:
            out.append(node)
        out.extend(nodes_of(node.get("children", []), kind))
    return out


@requires_realworld
def test_browser_printed_article_reads_as_paragraphs_and_one_infobox():
    document = zirivar.Document.open(str(REALWORLD / "pdfjs_wikipedia.pdf"))
    paragraphs = [node["text"] for node in nodes_of(document.to_json()["elements"], "paragraph")]
    assert ("PDF.js is a JavaScript library that renders Portable Document Format (PDF) files "
            "using the web standards-compliant HTML5 Canvas. The project is led by the Mozilla "
            "Corporation after Andreas Gal launched it (initially as an experiment) in 2011."
            in paragraphs)
    link_texts = {link["text"] for link in document.links()}
    assert not [text for text in paragraphs if text in link_texts]
    ends = (".", "!", "?", ":", ")", "]")
    cuts = [(above, below) for above, below in zip(paragraphs, paragraphs[1:])
            if not above.endswith(ends) and below[:1].islower()]
    assert not cuts
    tables = document.tables()
    assert len(tables) == 1
    rows = {}
    for cell in tables[0]["cells"]:
        rows.setdefault(cell["row"], []).append(cell["text"])
    assert ["Stable release", "4.0.379[2] / December 31, 2023"] in rows.values()
    assert ["License", "Apache License 2.0[3]"] in rows.values()
    assert rows[6][1].startswith("github.com")
    # The printed address of the repository link stays in its cell.
    assert "(https://github.c" in rows[6][1]
    assert not [text for text in paragraphs if "https://" in text]


@requires_realworld
def test_latex_tagged_paper_keeps_items_sections_and_formulas():
    document = zirivar.Document.open(str(REALWORLD / "bug1997343.pdf"))
    elements = document.to_json()["elements"]
    items = [node["text"] for node in nodes_of(elements, "list_item")]
    assert items[:3] == ["\u2022 They may be unordered bullet lists", "\u2022 Or may be numbered lists.",
                         "1. lists may also be nested in an outer list"]
    assert items[3].startswith("2. items within such a list")
    headings = [node["children"][0]["text"] for node in elements
                if node["type"] == "section" and node["children"][0]["type"] == "heading"]
    assert headings == ["Abstract", "Contents", "1 Introduction", "2 Document structures",
                        "3 Citations", "References"]
    paragraphs = [node["text"] for node in nodes_of(elements, "paragraph")]
    assert "Let \U0001d45d be a prime, then" in paragraphs
    # The abstract's lines read in turn although a raised letter and the next column's heading
    # lie between them.
    abstract = next(text for text in paragraphs if text.startswith("An example document"))
    assert "found in a LaTeX document, including titles" in abstract
    # The footnote inside the introduction's paragraph is one note, label first.
    assert "1 The current tagging markup for tables is temporary and a new interface for " \
           "tagging tables will be developed." in paragraphs


def test_browser_list_items_keep_their_blocks_apart_and_their_own_text():
    # One LI is one item: a headline over its source, a title over a teaser and a menu's entries
    # are lines of their item's text, while a sentence wrapping before its link runs on; the
    # alternative text of a picture that did not load, drawn outside the structure on the next
    # item's line, stays out of the item above it.
    document = zirivar.Document.open(str(TAGGED / "browser_items.pdf"))
    assert shape(document.to_json()["elements"]) == [
        ("heading", "What to Read Next", []),
        ("list", "", [("list_item", "Russia says spies plan an attack\nReuters", []),
                      ("list_item", "Markets rally on the news\nStocks closed higher on Friday", []),
                      ("list_item", "My Account\nMy details\nLogout", []),
                      ("list_item", "Read the whole report on the full story page", []),
                      ("list_item", "Whales return to the bay", [])]),
        ("paragraph", "Whales return to the bay", [])]
    assert [link["text"] for link in document.links()] == [
        "Russia says spies plan an attack", "Markets rally on the news", "My Account",
        "My details", "Logout", "full story page", "Whales return to the bay",
        "Whales return to the bay"]


def test_untagged_text_under_a_tagged_heading_stays_out_of_it_and_is_reported():
    document = zirivar.Document.open(str(TAGGED / "partly_tagged.pdf"))
    assert shape(document.to_json()["elements"]) == [
        ("heading", "Results", []),
        ("paragraph", "This untagged paragraph follows the heading and runs on a second line.", [])]
    assert [(entry["level"], entry["text"]) for entry in document.outline()] == [(1, "Results")]
    assert document.warnings() == [
        "[p0] PartialExtraction: Tagged PDF page 0 emitted 2 text span(s) in physical fallback "
        "order because they were not bound into the structure tree",
        "[p0] PartialExtraction: Tagged PDF page 0 structure coverage: 1 of 3 emitted text span(s) "
        "were bound to the structure tree, with 2 fallback span(s) and 0 unmatched structure "
        "item(s)"]


def test_a_quote_and_code_standing_alone_are_a_block_quote_and_a_code_block():
    document = zirivar.Document.open(str(TAGGED / "quote_code.pdf"))
    assert shape(document.to_json()["elements"]) == [
        ("paragraph", "The author wrote:", []),
        ("block_quote", "A quotation set apart from the text.", []),
        ("code_block", "print(42)", [])]


def test_links_repeating_their_words_or_opening_an_item_are_links_of_their_own():
    # Two links with the same words and address one under the other, and a submenu's entry
    # linking the address of the entry it hangs under, are two links each, not one whose words
    # repeat.
    document = zirivar.Document.open(str(TAGGED / "doubled_links.pdf"))
    assert [(link["text"], link["url"]) for link in document.links()] == [
        ("Cora Lind", "https://example.com/cora"), ("Cora Lind", "https://example.com/cora"),
        ("World", "https://example.com/world"), ("World Home", "https://example.com/world")]
