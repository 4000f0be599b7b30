"""Text a reader must not garble, through both roads: the layout renderings (text(), markdown()) and the decoded
structure (to_json(), links()). The small fixtures come from tests/fixtures/make_text_fidelity_fixtures.py; the
real-world files are in ../shared/corpus/pdf-realworld (their README says what each shows)."""

from pathlib import Path

import pytest

import zirivar
from conftest import open_text_fidelity as open_fixture, tree_texts, walk_tree

CORPUS = Path(__file__).resolve().parents[2] / ".." / "shared" / "corpus" / "pdf-realworld"


def tree_text(doc):
    """The texts of the decoded document tree, in order, one per line."""
    return "\n".join(tree_texts(doc))


def words(text):
    return text.split()


# (fixture, phrases both roads must give, words neither road may give)
CASES = [
    ("word_gaps.pdf",
     ["Dynamic languages such as JavaScript are popular", "narrow gaps between these words",
      "Kerning keeps words whole"],
     ["languagessuch", "narrowgaps", "L E T T E R", "Kern ing"]),
    ("combining_marks.pdf", ["\u0e17\u0e35\u0e48\u0e21 \u0e02\u0e35\u0e19\u0e32\u0e14"], ["\u0e17 \u0e35"]),
    # Headings set with tracking, on the first page and on a later one (each is read its own way).
    ("tracked_headings.pdf",
     ["ANNUAL REPORT SUMMARY", "FINANCIAL HIGHLIGHTS:", "Body text of page 2 follows the headings."],
     ["A N N", "N C I A L", "HIGHLIGHTS :"]),
]


@pytest.mark.parametrize("name,phrases,absent", CASES, ids=[case[0] for case in CASES])
def test_both_roads_keep_words_whole_and_apart(fixtures, name, phrases, absent):
    doc = open_fixture(fixtures, name)
    for road, text in (("text", doc.text()), ("markdown", doc.markdown()), ("tree", tree_text(doc))):
        flat = " ".join(words(text))
        for phrase in phrases:
            assert phrase in flat, (road, phrase, text)
        for wrong in absent:
            assert wrong not in flat, (road, wrong, text)


def test_letter_spaced_words_stay_whole(fixtures):
    doc = open_fixture(fixtures, "word_gaps.pdf")
    for text in (doc.text(), tree_text(doc)):
        assert {"LETTER", "SPACED", "TITLE"} <= set(words(text))


def corpus_file(name):
    path = CORPUS / name
    if not path.exists():
        pytest.skip(f"corpus file {name} not present")
    return zirivar.Document.open(str(path))


def test_two_column_paper_words_are_separated():
    doc = corpus_file("tracemonkey.pdf")
    text = " ".join(words(doc.text()))
    for phrase in ["Trace-based Just-in-Time Type Specialization for Dynamic", "Mozilla Corporation",
                   "Dynamic languages such as JavaScript are more", "trace-based compilation technique"]:
        assert phrase in text, phrase
    tree = " ".join(words(tree_text(doc)))
    assert "Dynamic languages such as JavaScript" in tree
    hits = doc.search("type specialization")
    assert hits, "search finds a phrase whose words the page draws apart"


def test_pages_show_only_what_their_boxes_show(fixtures):
    doc = open_fixture(fixtures, "crop_boxes.pdf")
    pages = doc.text_by_page()
    assert "Upper left note" in pages[1] and "Lower right note" in pages[1]
    assert pages[2].strip() == "Upper left note"
    assert pages[3].strip() == "Lower right note"
    by_page = {}
    for element in doc.to_json()["elements"]:
        by_page.setdefault(element["page"], []).append(element.get("text"))
    assert by_page[1] == ["Upper left note"]
    assert by_page[2] == ["Lower right note"]


def test_pages_cut_from_one_stream_by_their_boxes():
    pages = corpus_file("issue1350.pdf").text_by_page()
    assert "What you get" in pages[2] and "Issued by MetroRock" not in pages[2]
    assert "Issued by MetroRock" in pages[3] and "What you get" not in pages[3]
    assert "Promotional value expires" not in pages[2]


@pytest.mark.parametrize("name,title", [("titled.pdf", "Annual Report on Widgets"),
                                        ("xmp_title.pdf", "Field Notes & Sketches"),
                                        ("unmapped_codes.pdf", None)])
def test_title_from_info_dictionary_or_xmp(fixtures, name, title):
    doc = open_fixture(fixtures, name)
    assert doc.title == title
    assert doc.to_json()["source"]["title"] == title


def test_corpus_title():
    assert corpus_file("bug886717.pdf").title == "Block Ciphers: Fast Implementations on x86-64 Architecture"


def squeeze(text):
    return " ".join(text.split())


def test_emphasis_markers_pair_up_and_never_touch_the_next_word(fixtures):
    md = squeeze(open_fixture(fixtures, "emphasis.pdf").markdown())
    assert "**1. Introduction**" in md
    assert "See *Code,* the manual" in md
    assert "This text is *slanted* for emphasis." in md
    assert "****" not in md


def test_paper_headings_keep_valid_emphasis():
    md = corpus_file("tracemonkey.pdf").markdown()
    assert "****" not in md
    assert "**1. Introduction**" in squeeze(md)


def test_composite_font_with_multibyte_codes_reads_as_text(fixtures):
    doc = open_fixture(fixtures, "utf8_coded_font.pdf")
    for text in (doc.text(), tree_text(doc)):
        assert "\ufffd" not in text
        assert "Масштаб 1:1 Копировал" in squeeze(text)


def test_page_of_unmapped_codes_degrades_processability(fixtures):
    doc = open_fixture(fixtures, "unmapped_codes.pdf")
    report = doc.processability()
    assert report.health == "degraded"
    assert any("no Unicode mapping" in str(warning) for warning in doc.warnings())
    readable = open_fixture(fixtures, "utf8_coded_font.pdf")
    assert not any("no Unicode mapping" in str(warning) for warning in readable.warnings())


def test_page_whose_only_text_is_a_form_field_has_content(fixtures):
    doc = open_fixture(fixtures, "field_only.pdf")
    assert "Bob" in doc.text() and tree_text(doc) == "Bob"
    report = doc.processability()
    assert report.blockers == [] and report.pages_with_content == 1, report


def test_cyrillic_title_block_reads_as_text():
    # Its labels are set in an oblique made by shearing the text matrix, each letter placed on its own.
    doc = corpus_file("issue20232.pdf")
    assert "\ufffd" not in doc.text()
    tree = tree_text(doc)
    assert "\ufffd" not in tree
    for word in ["Масштаб", "Копировал", "Формат", "Разраб"]:
        assert word in tree, word
        assert word in doc.text(), word


def test_slanted_letters_keep_their_words(fixtures):
    # An oblique drawn by shearing the text matrix: a letter's box once leaned over the next one by the
    # slant, and every letter read as a word of its own in the layout text.
    doc = zirivar.Document.open(str(fixtures / "spatial" / "slanted.pdf"))
    for road, text in (("text", doc.text()), ("markdown", doc.markdown()), ("tree", tree_text(doc))):
        flat = squeeze(text)
        assert "Slanted words in one string" in flat, (road, text)
        assert "Lettered upright tail" in flat, (road, text)


def test_right_to_left_text_reads_in_logical_order(fixtures):
    doc = open_fixture(fixtures, "right_to_left.pdf")
    for road, text in (("text", doc.text()), ("markdown", doc.markdown()), ("tree", tree_text(doc))):
        flat = squeeze(text)
        assert "שלום עולם" in flat, (road, text)
        assert "العربية" in flat, (road, text)
        assert "םולש" not in flat and "ةيبرعلا" not in flat, (road, text)


def test_hebrew_letter_reads_in_logical_order():
    doc = corpus_file("issue11656.pdf")
    for text in (doc.text(), tree_text(doc)):
        flat = squeeze(text)
        for phrase in ["שלום עולם מה שלום כולם", "אני יורד מן החוטים, אני כבר ילד אמיתי", "כמו כל הילדים"]:
            assert phrase in flat, phrase
    assert doc.search("החוטים"), "a Hebrew word is found by search"


def test_link_over_part_of_a_line_marks_only_its_words(fixtures):
    doc = open_fixture(fixtures, "link_in_line.pdf")
    links = doc.links()
    assert [(link["text"], link["url"]) for link in links] == [("example link", "https://example.com/inline")]
    md = squeeze(doc.markdown())
    assert "Read the [example link](https://example.com/inline) in this sentence today." == md
    assert squeeze(doc.text()) == "Read the example link in this sentence today. <https://example.com/inline>"
    tree = tree_text(doc)
    assert "example link" in tree and "Read the" in tree


def test_link_broken_across_lines_of_a_column_stays_one_link(fixtures):
    # The other column's first line lies between the link's two lines in reading position; the pieces still join.
    doc = open_fixture(fixtures, "link_across_column_lines.pdf")
    links = [(link["text"], link["url"], link["page"]) for link in doc.links()]
    assert links == [("https: //example.com/tools/reader", "https://example.com/tools/reader", 1)]


def test_paper_links_keep_their_anchor_words():
    path = CORPUS.parent / "pdf-pdfplumber" / "issue-982-example.pdf"
    if not path.exists():
        pytest.skip("corpus file not present")
    links = {link["text"]: link["url"] for link in zirivar.Document.open(str(path)).links()}
    assert links["https://github.com/jcjohnson/neural-style"] == "https://github.com/jcjohnson/neural-style"
    assert links["https://github.com/karpathy/char-rnn"] == "https://github.com/karpathy/char-rnn"
    # A link broken across two lines of the right column, with a left-column line between them in reading order.
    broken = "https://github.com/hexahedria/biaxial-rnn-music-composition"
    assert [text for text, url in links.items() if url == broken] == [
        "https: //github.com/hexahedria/biaxial-rnn-music-composition"]


@pytest.mark.parametrize("name,phrases", [
    ("bug886717.pdf", ["Principles of encryption", "Block cipher modes", "Substitution-permutation networks",
                       "Optimization Techniques in the Literature"]),
    ("issue1905.pdf", ["LibreOffice New Code Committers", "Hackers by Employer", "TDF NUMBERS",
                       "The Document Foundation"]),
])
def test_contents_and_letter_spaced_titles_read_as_words(name, phrases):
    doc = corpus_file(name)
    for road, text in (("text", doc.text()), ("markdown", doc.markdown()), ("tree", tree_text(doc))):
        flat = squeeze(text.replace("*", ""))
        for phrase in phrases:
            assert phrase in flat, (road, phrase)


def tree_text_by_page(doc):
    """The decoded document tree's texts per 1-based page, one per line."""
    out = {}
    for node, page in walk_tree(doc):
        if isinstance(node.get("text"), str):
            out.setdefault(page + 1, []).append(node["text"])
    return {page: "\n".join(texts) for page, texts in out.items()}


# Each fixture draws its case on two pages (the reader's text steps treat the first page apart from the rest).
# (fixture, phrases each page's text() and structure text must each hold exactly once; texts neither may hold;
#  queries search() must find once on each page)
DRAWN_TEXT_CASES = [
    ("painted_twice.pdf", ["Before remembering the details", "Repeated block of text", "Annual Report 2024"],
     ["Be effo", "details Before", "text Repeated", "2024 Annual", "AAn"], ["Before remembering", "block of text",
                                                                           "Annual Report 2024"]),
    ("widths_by_code.pdf", ["humanist sans serif typeface", "Q1 oQ"], ["humani st", "Q 1"],
     ["sans serif typeface"]),
    # Two codes draw one glyph at different widths: each advances by its own width.
    ("widths_by_shown_code.pdf",
     ["humanist sans serif typeface with an upright stress", "words of the humanist sans serif style set apart"],
     ["humani st", "ser i f", "t ypef", "upr i ght"], ["humanist sans serif typeface", "humanist sans serif style"]),
    ("rotated_labels.pdf",
     ["Chart of rotated labels", "alpha five degrees", "bravo ten degrees", "charlie diagonal", "delta sixty",
      "echo upward", "most of the page is upright body text like this"],
     ["a l p h", "drawpu"], ["charlie diagonal", "echo upward"]),
    ("margin_stamp.pdf", ["arXiv:2401.01234v1 [cs.CL] 2 Jan 2024"],
     ["2024 it runs", "Jan 2024 code"], ["arXiv:2401.01234v1"]),
    ("sub_superscripts.pdf", ["H2O is water", "the points x0 and y1 are close", "grows as 102 times"],
     ["H O is", "water 2", "close 0"], ["H2O", "x0 and y1", "102 times"]),
    ("rtl_cancelled_space.pdf", ["לחוק מבקר המדינה"], ["המדינ ה", "ה לחוק"], ["מבקר המדינה"]),
    ("marks_nudged.pdf", ["cafe\u0301s are open", "\u0e21\u0e35\u0e02\u0e19\u0e32"],
     ["cafes\u0301", "\u0e21\u0e02\u0e35"], ["cafe\u0301s"]),
    ("glyph_whole_word.pdf", ["בוקר שלום"], ["\ufffd", "םולש"], ["בוקר שלום"]),
    ("vertical_writing.pdf", ["縦書きの", "文章は右", "から読む"], ["縦文か"], ["書きの"]),
    ("justified_lines.pdf", ["Every compiler generates machine code for", "the target it was built for"], [],
     ["generates machine code", "the target it", "it was built for"]),
    ("clipped_cells.pdf", ["06/22/2015 03/25/2016 07/01/2015"], ["0 3 /", "HIDDEN"], ["03/25/2016"]),
    ("pattern_text.pdf",
     ["Report of the quarter", "Gradient filled title", "Hatched heading words", "Outlined with a pattern",
      "Hatched and clipping", "Filled and clipping too", "Gradient after a clip", "Gradient after a form",
      "Plain closing line"], [],
     ["Gradient filled title", "Outlined with a pattern", "Hatched and clipping", "Gradient after a clip"]),
    ("glyph_names.pdf", ["financial baffle", "The first line", "Plain closing line"], ["\ufffd"],
     ["financial baffle", "The first line"]),
    # ZapfDingbats codes and glyph names read as the symbols drawn, never as the letters of the same codes.
    ("dingbat_symbols.pdf", ["Chart \u2701\u2702\u2703 \u25cf \u2713 \u2460 \u2192 end", "Bullet item",
                             "Named \u2714\u25cf\u261e marks"], ["!", "#", "ABC", "\ufffd"],
     ["\u2701\u2702\u2703", "\u2714\u25cf\u261e"]),
    # A /ToUnicode map that gives capitals control characters: they read as the font's encoding has them.
    ("control_unicode_map.pdf", ["Visible lower words UPPER CASE WORDS end"], ["lower words end", "\ufffd"],
     ["UPPER CASE WORDS"]),
    # Glyph names of code points past the first plane read whole, not cut to their last four digits.
    ("code_point_glyph_names.pdf", ["Smile \U0001f600 \U0001d400 snow \u2603\u2603"], ["\uf600", "\ud400"],
     ["\U0001f600", "\U0001d400 snow"]),
    ("word_pieces.pdf", ["ESTIMATED COSTS", "The boldface and unbolded parts", "See draft_docs/report.pdf here",
                         "Total (net) of the year"], ["E STIMATED", "un bold", "draft _"],
     ["ESTIMATED COSTS", "unbolded", "draft_docs"]),
    # Letters running over the top edge of the page, their baseline on it.
    ("top_edge_title.pdf", ["MetroRock Membership Voucher", "Instructions for the holder of this voucher."], [],
     ["MetroRock Membership Voucher"]),
    # Text a form field, a check box in its "Yes" state and a free-text note show, each where it shows; not the notes
    # flagged hidden or no-view, nor a pop-up, nor the check box's other state.
    ("annotation_text.pdf", ["First Name Alice", "Subscribed Chosen", "Note: this is a text annotation"],
     ["Hidden note", "Unseen note", "Popup note", "Not chosen"], ["First Name Alice", "this is a text annotation"]),
    ("soft_mask.pdf", ["Plain opening line", "Seen through a soft mask", "Inside a group form", "Plain closing line"],
     ["Drawn only", "into the mask"], ["Seen through a soft mask"]),
]


@pytest.mark.parametrize("name,lines,absent,queries", DRAWN_TEXT_CASES, ids=[case[0] for case in DRAWN_TEXT_CASES])
def test_drawn_text_reads_whole_on_both_roads(fixtures, name, lines, absent, queries):
    doc = open_fixture(fixtures, name)
    pages = doc.text_by_page()
    trees = tree_text_by_page(doc)
    assert sorted(pages) == [1, 2] and sorted(trees) == [1, 2], (pages, trees)
    for page in (1, 2):
        shown = squeeze(pages[page])
        tree = squeeze(trees[page])
        for line in lines:
            assert shown.count(line) == 1, (page, line, pages[page])
            assert tree.count(line) == 1, (page, line, trees[page])
        for wrong in absent:
            assert wrong not in squeeze(pages[page]) and wrong not in tree, (page, wrong)
    for query in queries:
        hits = doc.search(query)
        assert [hit["page"] for hit in hits] == [1, 2], (query, hits)
        for hit in hits:
            assert squeeze(hit["match"]) == query and hit["match"] in hit["snippet"], hit
            assert hit["snippet"].find(hit["match"]) == hit["col_start"], hit


def test_words_with_a_bold_part_keep_it_inside_the_word_in_markdown(fixtures):
    doc = open_fixture(fixtures, "word_pieces.pdf")
    for page, text in doc.markdown_by_page().items():
        assert "The **bold**face and un**bold**ed parts" in text, (page, text)
        assert "ESTIMATED COSTS" in text and "Total **(net)** of the year" in text, (page, text)


def test_maths_in_two_styles_has_markers_around_whole_runs(fixtures):
    # Italic letters and an italic comma set as separate pieces share one pair of markers; a comma
    # between two italic words takes their emphasis; an upright digit keeps runs apart.
    markdown = zirivar.Document.open(str(fixtures / "spatial" / "maths.pdf")).markdown()
    assert "Quantifiers (*x, y*) bind tightly." in markdown, markdown
    assert "The bound is (*e*1 + *e*2)-*DP.* in total." in markdown, markdown
    assert "Both *first, second* count." in markdown, markdown
    assert "**" not in markdown, markdown  # no pair closed and reopened between two runs


def test_pieces_of_one_line_in_two_sizes_read_with_one_space_between(fixtures):
    doc = open_fixture(fixtures, "sizes_on_one_line.pdf")
    for pages in (doc.text_by_page(), doc.markdown_by_page()):
        assert sorted(pages) == [1, 2]
        for page, text in pages.items():
            assert "Quarterly figures for the second half of the year" in text, (page, text)


# (fixture, its columns from the right): the second sets a gazette's 8 pt columns in a font of proportional widths,
# whose narrower glyphs the reader draws off their column's middle line; they once read row by row across the
# columns ("条 項 表 / 第二 第一 の の青色の").
VERTICAL_CASES = [
    ("vertical_writing.pdf", ["縦書きの", "文章は右", "から読む"]),
    ("vertical_proportional.pdf",
     ["第二条第一項の表の青色の", "灯火を掲げる船舶は次に掲", "げるものとする規定により", "海上保安庁長官が告示する"]),
    # Upright glyphs of a font of horizontal writing placed one below the other, the punctuation of the font's
    # vertical variant between them: they once read as one-glyph lines, row by row across the columns.
    ("stacked_columns.pdf", ["第二条第一項の表の青色の灯火、", "灯火を掲げる船舶は次に掲げる。"]),
]


@pytest.mark.parametrize("name,columns", VERTICAL_CASES, ids=[case[0] for case in VERTICAL_CASES])
def test_vertical_writing_reads_column_by_column_from_the_right(fixtures, name, columns):
    doc = open_fixture(fixtures, name)
    trees = tree_text_by_page(doc)
    for page, text in doc.text_by_page().items():
        for road, shown in (("text", text), ("tree", trees[page])):
            flat = squeeze(shown)
            positions = [flat.find(column) for column in columns]
            assert -1 not in positions and positions == sorted(positions), (road, page, shown)


# A gazette page in vertical writing set in two tiers, one above the other, under a header set horizontally across
# the top. Turned upright the tiers stood side by side, an em apart: text() set a column of each tier on one line, the
# tree read the columns of both tiers in turn, and the header, laid where it starts, ran across a column's line.
TIER_COLUMNS = [["上段の一列目です", "上段の二列目です", "上段の三列目です"],
                ["下段の一列目です", "下段の二列目です", "下段の三列目です"]]


def test_tiers_of_vertical_writing_read_one_after_the_other_under_their_header(fixtures):
    doc = open_fixture(fixtures, "vertical_tiers.pdf")
    trees = tree_text_by_page(doc)
    for page, text in doc.text_by_page().items():
        lines = [squeeze(line) for line in text.splitlines() if line.strip()]
        assert lines == ["Fri. No. 4817", *TIER_COLUMNS[0], *TIER_COLUMNS[1]], (page, text)
        # In the tree each tier is a block of its own.
        assert [squeeze(line) for line in trees[page].splitlines()] == [
            "Fri. No. 4817", " ".join(TIER_COLUMNS[0]), " ".join(TIER_COLUMNS[1])], (page, trees[page])


def test_pages_drawn_turned_read_upright_in_the_tree(fixtures):
    # Text drawn running upward (shown by /Rotate 90) and upside down (/Rotate 180) once came out of
    # the decode letter by letter backwards, its lines out of order.
    pages = tree_text_by_page(zirivar.Document.open(str(fixtures / "spatial" / "rotated.pdf")))
    assert squeeze(pages[1]) == "Turned page heading second line of the turned page third line"
    assert squeeze(pages[3]) == "Upside down heading and its second line"


def test_landscape_page_keeps_its_table_and_link(fixtures):
    # A landscape page as producers write one: a portrait page shown with /Rotate 90, its content drawn
    # turned. Its table once came out transposed and cut in two.
    doc = zirivar.Document.open(str(fixtures / "spatial" / "turned_table.pdf"))
    [table] = doc.tables()
    grid = {(cell["row"], cell["col"]): cell["text"] for cell in table["cells"]}
    assert grid == {(0, 0): "Region", (0, 1): "Boxes", (0, 2): "Weight", (1, 0): "North", (1, 1): "120",
                    (1, 2): "3.5 t", (2, 0): "South", (2, 1): "95", (2, 2): "2.1 t"}
    [link] = doc.links()
    assert link["url"] == "https://example.com/shipping"
    assert link["text"].startswith("shipping page")
    # Boxes are measured on the page as it reads: the heading at the top, the table below it.
    elements = doc.to_json()["elements"]
    assert [element["type"] for element in elements] == ["heading", "table", "paragraph"]
    assert elements[0]["text"] == "Shipments by region"


def test_margin_stamp_reads_after_the_page_text(fixtures):
    # An identifier printed up the margin beside two columns (as preprint servers stamp papers) once
    # read into the middle of the left column's paragraph, which it cut in two.
    doc = open_fixture(fixtures, "margin_stamp.pdf")
    stamp = "arXiv:2401.01234v1 [cs.CL] 2 Jan 2024"
    for page in (1, 2):
        assert doc.page(page).text().rstrip().splitlines()[-1] == stamp
    texts = [element["text"] for element in doc.to_json()["elements"] if element["page"] == 0]
    assert stamp in texts
    left = next(text for text in texts if text.startswith("Trace trees"))
    assert "of a program as it runs and then compiling them into machine code" in left


def test_inline_formulas_keep_the_lines_of_their_paragraph(fixtures):
    # A maths symbol whose font box reaches far below the line once widened the line it sat on into
    # the next, and so on down the paragraph: the tree read its lines as one and their pieces in
    # order of x, "the inputs x1 to xn of the layer, ... activation, ..." and the formulas after
    # them; text() set the symbol on the line below its own.
    doc = open_fixture(fixtures, "inline_formulas.pdf")
    paragraph = ("Those networks are based on mathematical functions that take the inputs x1 to xn ∈ R and "
                 "multiply them with weights of the layer, then add them and apply a function called "
                 "activation, one for each layer n ∈ N of the network, which ends the paragraph on its last "
                 "line here.")
    trees = tree_text_by_page(doc)
    assert sorted(trees) == [1, 2]
    for page in (1, 2):
        assert paragraph in trees[page].splitlines(), trees[page]
        lines = [squeeze(line) for line in doc.page(page).text().splitlines()]
        assert "the inputs x1 to xn ∈ R and multiply them with weights" in lines, lines
        assert "activation, one for each layer n ∈ N of the network, which ends" in lines, lines


def test_paragraphs_with_an_indented_first_line_read_whole(fixtures):
    # Words placed one by one; the line after the indented first one starts with a short word left
    # of the first line, which was read as text beside the paragraph and started a paragraph of its
    # own.
    doc = open_fixture(fixtures, "indented_paragraphs.pdf")
    assert [element["text"] for element in doc.to_json()["elements"]] == [
        "Every compiled trace contains all the guards required to validate the speculation. If one of the "
        "guards fails the trace exits to the interpreter.",
        "Nested loops can be difficult to optimize for tracing. In a naive implementation inner loops would "
        "become hot first and the machine would start there.",
    ]


def test_words_broken_at_line_ends_are_whole_in_the_tree(fixtures):
    # A hyphen before a lower-case line start and a soft hyphen join the word; a hyphen before a
    # capital stays; a hyphen inside a line keeps its space. Page 1 is read by spans, page 2 by
    # characters. The layout text keeps its lines as laid out.
    doc = open_fixture(fixtures, "hyphenated_lines.pdf")
    whole = "The tools compile each module differentially, including the Anglo-Saxon word lists and the pre- and post-war notes."
    assert [(element["type"], element["text"]) for element in doc.to_json()["elements"]] == [
        ("paragraph", whole), ("paragraph", whole)]
    assert "com-\npile" in doc.text()


def test_soft_hyphen_drawn_inside_a_line_reads_as_a_hyphen(fixtures):
    # A code mapped to U+00AD that the page draws inside a line is a visible hyphen on both roads,
    # and search finds the words it joins; at a line's end it still joins the broken word in the
    # tree, and the layout text keeps it there. Page 1 is read by spans, page 2 by characters.
    doc = open_fixture(fixtures, "drawn_soft_hyphens.pdf")
    first = "The values on pages 35-40 and the sous-jacente cause."
    second = "The second paragraph names the document that holds these values."
    assert [(element["type"], element["text"]) for element in doc.to_json()["elements"]] == [
        ("paragraph", first), ("paragraph", second)] * 2
    for page in doc.pages():
        assert page.text().splitlines()[:2] == [first, "The second paragraph names the docu\u00ad"]
    assert [(hit["page"], hit["match"]) for hit in doc.search("35-40")] == [(1, "35-40"), (2, "35-40")]
    assert [hit["page"] for hit in doc.search("sous-jacente")] == [1, 2]


def test_tracked_heading_with_kerned_pairs_reads_whole_in_the_tree(fixtures):
    # Letters set one by one with tracking whose gaps vary by kerning: the tree reads the words
    # whole as the layout text does, on the first page (read by spans) and the second (by
    # characters).
    doc = open_fixture(fixtures, "kerned_tracking.pdf")
    body = "Keep the records of each year together with the forms that were filed for it."
    assert [(element["type"], element["text"]) for element in doc.to_json()["elements"]] == [
        ("heading", "Recordkeeping for Individuals"), ("paragraph", body)] * 2
    assert all(words(page.text())[:3] == ["Recordkeeping", "for", "Individuals"] for page in doc.pages())


OCR_LINES = [
    ["The committee met on the first day of the month to review",
     "the accounts of the previous year and to agree on the plan",
     "for the coming season of work in the northern district."],
    ["Members raised several questions about the cost of repairs",
     "to the old mill and asked for a written estimate before any",
     "further money is spent on the building or its grounds."],
    ["The secretary will circulate the minutes within two weeks",
     "and the next meeting is planned for early in the spring when",
     "the new treasurer takes over the books from her colleague."],
]


def test_ocr_text_layer_reads_in_paragraphs_on_a_turned_page(fixtures):
    # A scan with an invisible OCR layer, each word placed on its own and squeezed to its scanned
    # width: pages 1 and 3 are shown turned by 270 degrees (drawn turned), page 2 upright. Every
    # page's tree holds the three paragraphs of whole lines in order, as its layout text does.
    doc = open_fixture(fixtures, "ocr_text_layer.pdf")
    paragraphs = [("paragraph", " ".join(lines)) for lines in OCR_LINES]
    elements = doc.to_json()["elements"]
    for page in range(3):
        assert [(element["type"], element["text"]) for element in elements if element["page"] == page] == paragraphs
        lines = [line for line in doc.pages()[page].text().splitlines() if line.strip()]
        assert lines == [line for paragraph in OCR_LINES for line in paragraph]


def test_ocr_layer_of_a_skewed_scan_reads_in_paragraphs(fixtures):
    # The same OCR layer over a scan taken 2.3 degrees askew: each word level, placed where its
    # slanted line passes, so that a line's last words reach down past the first words of the line
    # below. The tree once held words and pieces of words in paragraphs of their own, out of order.
    doc = open_fixture(fixtures, "slanted_ocr_layer.pdf")
    paragraphs = [("paragraph", " ".join(lines)) for lines in OCR_LINES]
    elements = doc.to_json()["elements"]
    for page in range(3):
        assert [(element["type"], element["text"]) for element in elements if element["page"] == page] == paragraphs


def test_turned_skewed_scan_reads_in_paragraphs_in_order():
    # A scan shown turned by 270 degrees under a skewed OCR layer: 86 % of its paragraphs were a
    # single word, in no order. The page is a label line ("Helvetica") over one block of sample
    # text, so at most the label stands alone.
    doc = corpus_file("issue5747.pdf")
    texts = [element["text"] for element in doc.to_json()["elements"] if element["type"] == "paragraph"]
    assert texts
    assert sum(1 for text in texts if len(text.split()) == 1) <= 1, texts
    assert max(len(text.split()) for text in texts) > 100, texts
    assert words(" ".join(texts)) == words(doc.text())


def test_braced_columns_keep_their_words_on_both_roads(fixtures):
    # Two columns under a 126 pt brace (issue6127.pdf's form): the brace's size once let the line
    # tolerance run its lines and the other column's together, and a line drawn beside its end was
    # taken for its superscript, so the tree read "a u q u e l (à l a q u e l l e )" and "l e co l
    # latéral". A space of the line below, drawn inside "loi", once split it.
    doc = open_fixture(fixtures, "braced_columns.pdf")
    phrases = ["le descendant (petit-fils, petite-fille)", "le collatéral jusqu'au troisième degré",
               "auquel (à laquelle) ils demandent le rattachement et",
               "se consacrer exclusivement aux travaux du ménage", "compte tenu des conditions suivantes",
               "La loi du 6 janvier 1978"]
    trees = tree_text_by_page(doc)
    for page, text in doc.text_by_page().items():
        for road, shown in (("text", text), ("tree", trees[page])):
            flat = squeeze(shown)
            for phrase in phrases:
                assert phrase in flat, (road, page, phrase, shown)
        assert spread_words(text, trees[page]) == [], page


def test_a_line_under_a_heading_keeps_the_words_of_both(fixtures):
    # A 6 pt proof line set 2 pt under an 18 pt heading's baseline, over the same width (fonts at size 1
    # scaled by the text matrix): within the line tolerance of the tree's characters, the two lines
    # were once sorted together and their letters interleaved ("PUu seridb : CP. S5 che5"), where
    # the layout text reads each baseline apart.
    doc = open_fixture(fixtures, "heading_over_proof_line.pdf")
    trees = tree_text_by_page(doc)
    for page, text in doc.text_by_page().items():
        assert sorted(trees[page].split()) == sorted(text.split()), (page, trees[page], text)
        for phrase in ("Pub. 552 Recordkeeping for Individuals", "Userid: CPM Schema: tipx Leadpct: 100% Pt. size: 10",
                       "Kinds of Records"):
            assert phrase in squeeze(trees[page]), (page, phrase, trees[page])
        assert spread_words(text, trees[page]) == [], page


def spread_words(page_text, tree_text):
    """The words of the page's text() that the tree holds cut between letters in three pieces or
    more, one of them of one or two characters ("a u q u e l", "R e c o rd k e e p in g"). Each tree line (one node's text) is found in the
    page's text with white space left out on both sides; nodes that cannot be found (joined hyphens,
    other orders) are passed over."""
    flat_chars, page_breaks = [], set()
    for ch in page_text:
        if ch.isspace():
            page_breaks.add(len(flat_chars))
        else:
            flat_chars.append(ch)
    flat = "".join(flat_chars)
    found = []
    for node_text in tree_text.splitlines():
        pieces = node_text.split()
        node = "".join(pieces)
        cuts, at = [], 0
        for left, right in zip(pieces, pieces[1:]):
            at += len(left)
            if left[-1].isalpha() and right[0].isalpha():
                cuts.append(at)
        if len(cuts) < 2:
            continue
        best = None
        start = flat.find(node)
        while start != -1:
            wrong = [start + at for at in cuts if start + at not in page_breaks]
            # The text() words the wrong cuts fall in, by where each starts: its end and its cuts.
            words_cut = {}
            for cut in wrong:
                begin = max([b for b in page_breaks if b < cut], default=0)
                following = [b for b in page_breaks if b > cut]
                words_cut.setdefault(begin, [min(following, default=len(flat)), []])[1].append(cut)
            spread = []
            for begin, (end, word_cuts) in sorted(words_cut.items()):
                edges = [begin] + sorted(word_cuts) + [end]
                if len(word_cuts) >= 2 and min(b - a for a, b in zip(edges, edges[1:])) <= 2:
                    spread.append(flat[begin:end])
            if best is None or len(spread) < len(best):
                best = spread
            if not spread:
                break
            start = flat.find(node, start + 1)
        found += best or []
    return found


# Words the tree still spreads, by file and page, with why: a word found spread otherwise still fails.
TREE_SPREADS = {}


def test_tree_never_spreads_a_word_of_the_layout_text_into_letters():
    # Every shared PDF: a word the layout text reads whole is never spread by the tree into pieces
    # of letters ("R e c o rd k e e p in g", "a u q u e l").
    pdfs = sorted(CORPUS.parent.glob("pdf-*/*.pdf"))
    if not pdfs:
        pytest.skip("shared corpus not present")
    spread = {}
    for path in pdfs:
        try:
            doc = zirivar.Document.open(str(path))
            pages, trees = doc.text_by_page(), tree_text_by_page(doc)
        except zirivar.KivoError:
            continue
        for page, tree in trees.items():
            found = spread_words(pages.get(page, ""), tree)
            if found and found != TREE_SPREADS.get((path.name, page)):
                spread[(path.name, page)] = found
    assert spread == {}


def tree_nodes_by_page(doc):
    """The decoded document tree's (type, text) per 1-based page, in order."""
    out = {}
    for node, page in walk_tree(doc):
        if isinstance(node.get("text"), str):
            out.setdefault(page + 1, []).append((node.get("type"), " ".join(node["text"].split())))
    return out


def test_picture_set_on_a_slant_leaves_the_text_beside_it_level(fixtures):
    # A picture of an exercise sheet drawn 9.5 degrees askew holds more characters than the body text beside it.
    # Its angle once levelled the whole page: the body lines ran over each other and came apart in letters
    # ("T a l k i n g"), the picture's lines lost words to them. Each is read along its own angle.
    doc = open_fixture(fixtures, "slanted_picture_text.pdf")
    pages = tree_nodes_by_page(doc)
    assert sorted(pages) == [1, 2]
    body = " ".join(" ".join(line.split()) for line in [
        "Talking to someone who has had the same surgery might be helpful, and a",
        "support line may be able to link you to someone who has had a similar",
        "experience to you. Call the support line on the number below for details."])
    for page, nodes in pages.items():
        assert nodes[:2] == [("paragraph", body), ("paragraph", "Arm exercises")], (page, nodes)
        texts = [text for _, text in nodes]
        for line in ("Level one exercises", "Shoulder rolls: lift your shoulder slowly up towards your ears",
                     "and roll backwards, then let it down again.", "Repeat each exercise ten times a day.",
                     "fingers to pull your hands up the wall as far as you can."):
            assert sum(line in text for text in texts) == 1, (page, line, texts)
        assert all(len(text) > 2 for text in texts), (page, texts)


def test_stacked_scripts_stay_in_their_line(fixtures):
    # A superscript over a subscript after one base, and a fraction's numerator over its denominator, stand over
    # each other: they once made a second line read after the first, and the lines came out as rows of pieces.
    doc = open_fixture(fixtures, "stacked_scripts.pdf")
    for page, nodes in tree_nodes_by_page(doc).items():
        assert nodes == [
            ("paragraph", "Beweis: Sei x2k ij + yn+1 m = ab cd und damit folgt die "
                          "Behauptung fuer alle a2 n mit nk+1 ij aus der Folge."),
            ("paragraph", "Die Summe ist daher endlich, wie man leicht nachrechnet."),
        ], page
