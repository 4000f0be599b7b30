"""HTML documents through the public API: one page, structure from the markup, every query."""

import html.parser
import time
from pathlib import Path

import pytest

import zirivar

CORPUS = Path(__file__).resolve().parents[2].parent / "shared" / "corpus" / "office-docling" / "html"
FIXTURES = Path(__file__).resolve().parents[1] / "fixtures" / "html"

ARTICLE = b"""<!doctype html>
<html lang="en"><head><title>  Field notes
</title><style>p { color: red }</style><script>var hidden = 1;</script></head>
<body>
<h1>Birds of the coast</h1>
<p>The <b>heron</b> waits; see <a href="https://example.org/heron">the heron page</a>.</p>
<section aria-label="Gulls">
<h2>Gulls</h2>
<blockquote>Loud and clever.</blockquote>
<pre>  count = 3
  seen  = yes</pre>
</section>
<div style="display:flex">Footer line</div>
<div style="display:flex">Second flex</div>
<a href="mailto:birds@example.org">Write to us</a>
<img src="gull.png" alt="A gull">
</body></html>"""


def test_html_opens_as_one_page_with_title():
    doc = zirivar.Document.open_bytes(ARTICLE)
    assert doc.format == "HTML"
    assert doc.page_count == 1
    assert doc.title == "Field notes"


def test_html_text_and_markdown_keep_document_order_and_structure():
    doc = zirivar.Document.open_bytes(ARTICLE, format="html")
    text = doc.text()
    order = ["Birds of the coast", "The heron waits; see the heron page.", "Gulls",
             "Loud and clever.", "count = 3", "Footer line", "Write to us"]
    positions = [text.find(piece) for piece in order]
    assert -1 not in positions, text
    assert positions == sorted(positions), text
    assert "hidden" not in text and "color" not in text
    markdown = doc.markdown()
    assert "# Birds of the coast" in markdown
    assert "## Gulls" in markdown
    assert "> Loud and clever." in markdown
    # Code keeps the indentation of its first line as well as of the others.
    assert "```\n  count = 3\n  seen  = yes\n```" in markdown


def test_html_links_images_outline_and_warnings():
    doc = zirivar.Document.open_bytes(ARTICLE)
    links = [(link["url"], link["text"]) for link in doc.links()]
    assert links == [("https://example.org/heron", "the heron page"),
                     ("mailto:birds@example.org", "Write to us")]
    images = doc.images()
    assert [image["alt_text"] for image in images] == ["A gull"]
    assert images[0]["data"] == b""
    titles = [entry["text"] for entry in doc.outline()]
    assert titles[:2] == ["Birds of the coast", "Gulls"]
    warnings = doc.warnings()
    flex = [w for w in warnings if "display:flex" in w]
    assert flex == ["[p0] UnsupportedElement: HTML CSS display:flex is outside the supported "
                    "rendered subset; content order is preserved but layout is not"]
    assert doc.search("HERON")


def page_of_links_with_role(role):
    """Links with `role`: one in a sentence, one alone in a list made by a role, one in a list."""
    return f"""<html><body>
<p>Read <a href="https://example.com/guide" role="{role}">the guide</a> before you start.</p>
<h2>Press</h2>
<div role="list"><a href="https://example.com/press" role="{role}">Press room</a></div>
<h2>Work</h2>
<ul><li><a href="https://example.com/jobs" role="{role}">Jobs</a></li></ul>
</body></html>""".encode()


@pytest.mark.parametrize("role", ["menuitem", "link", "tab", "listitem"])
def test_a_link_keeps_its_address_words_and_place_whatever_its_role(role):
    # role="listitem" lost the link, and took its words out of their sentence into an item below.
    doc = zirivar.Document.open_bytes(page_of_links_with_role(role), format="html")
    assert [(link["text"], link["url"]) for link in doc.links()] == [
        ("the guide", "https://example.com/guide"), ("Press room", "https://example.com/press"),
        ("Jobs", "https://example.com/jobs")]
    blocks = [(element["type"], element.get("text") or [item["text"] for item in element["children"]])
              for element in doc.to_json()["elements"]]
    # The role makes a list item of a link in a list made by a role; a list item stays one.
    press = ("list", ["Press room"]) if role == "listitem" else ("paragraph", "Press room")
    assert blocks == [("paragraph", "Read the guide before you start."), ("heading", "Press"), press,
                      ("heading", "Work"), ("list", ["Jobs"])]


def test_html_invalid_utf8_is_refused_at_open():
    with pytest.raises(zirivar.KivoError) as raised:
        zirivar.Document.open_bytes(b"<html><p>caf\xe9</p></html>")
    assert str(raised.value) == (
        "Unsupported format: Invalid UTF-8 in HTML: invalid utf-8 sequence of 1 bytes from index 12")


def test_deeply_nested_html_does_not_crash():
    depth = 100_000
    html = b"<p>start " + b"<span>" * depth + b"core" + b"</span>" * depth + b" end</p>"
    doc = zirivar.Document.open_bytes(html, format="html")
    assert doc.text() == "start core end"


@pytest.mark.parametrize("opening, closing", [(b"<div>", b"</div>"), (b"<ul><li>", b"</li></ul>")])
def test_deeply_nested_blocks_are_cut_in_bounded_time(opening, closing):
    # The parser spends time in proportion to the depth on every block start tag, so 100,000
    # nested blocks would take it a minute; the reader cuts them far below that.
    depth = 100_000
    html = b"<p>start</p>" + opening * depth + b"core" + closing * depth + b"<p>end</p>"
    started = time.process_time()
    doc = zirivar.Document.open_bytes(html, format="html")
    text = doc.text()
    assert time.process_time() - started < 10
    assert text.startswith("start")
    assert text.endswith("end")  # what follows the deep blocks is read
    assert any("nest deeper than 1000 levels" in warning for warning in doc.warnings())


def _html(body):
    return zirivar.Document.open_bytes(("<!doctype html><body>" + body + "</body>").encode(), format="html")


def _grid(table):
    return sorted((cell["row"], cell["col"], cell["text"]) for cell in table["cells"])


@pytest.mark.parametrize("body, grid", [
    ("<table><tr><th>Name</th><td>Ann</td></tr><tr><th>Age</th><td>3</td></tr></table>",
     [(0, 0, "Name"), (0, 1, "Ann"), (1, 0, "Age"), (1, 1, "3")]),
    ("<table><thead><tr><th colspan=2>Group</th></tr><tr><th>a</th><th>b</th></tr></thead>"
     "<tbody><tr><td>1</td><td>2</td></tr></tbody>"
     "<tfoot><tr><th>Sum</th><td>3</td></tr></tfoot></table>",
     [(0, 0, "Group"), (1, 0, "a"), (1, 1, "b"), (2, 0, "1"), (2, 1, "2"), (3, 0, "Sum"),
      (3, 1, "3")]),
    ("<table><tr><td>a <img src=x.png alt=pic></td><td>b</td></tr>"
     "<tr><td><img alt=other></td><td>d</td></tr></table>",
     [(0, 0, "a"), (0, 1, "b"), (1, 1, "d")]),
], ids=["row headers", "header rows below the first", "images in cells"])
def test_html_table_stays_one_with_its_header_cells_and_images(body, grid):
    doc = _html(body)
    tables = doc.tables()
    assert len(tables) == 1, tables
    assert _grid(tables[0]) == grid
    assert [image["alt_text"] for image in doc.images()] == (
        ["pic", "other"] if "img" in body else [])


def test_soft_hyphens_are_not_part_of_the_text():
    doc = _html("<p>Das Bundes&shy;verfassungs&shy;gericht entschied.</p><pre>Daten&shy;schutz</pre>")
    assert doc.text() == "Das Bundesverfassungsgericht entschied.\n\nDatenschutz", doc.text()
    assert [hit["match"] for hit in doc.search("Bundesverfassungsgericht")] == ["Bundesverfassungsgericht"]


def test_markdown_table_cells_keep_bars_and_line_breaks_inside_them():
    doc = _html("<table><tr><th>Plan</th><th>Cost</th></tr>"
                "<tr><td>A | B<br>annual</td><td>$5</td></tr></table>")
    assert doc.markdown().splitlines() == [
        "| Plan             | Cost |",
        "| ---------------- | ---- |",
        "| A \\| B<br>annual | $5   |",
    ]
    assert _grid(doc.tables()[0])[2] == (1, 0, "A | B\nannual")


@pytest.mark.parametrize("body, pieces", [
    ("<div>before <p>para</p> after</div>", ["before", "para", "after"]),
    ("<div>Read <a href=u>more</a> about it</div>", ["Read more about it"]),
    ("<div>one<ul><li>item</li></ul>two<table><tr><td>cell</td></tr></table>three</div>",
     ["one", "item", "two", "cell", "three"]),
    ("<main><span>lead <div>inner</div> tail</span></main>", ["lead", "inner", "tail"]),
    ("<div>See <a href=a>one</a>, <a href=b>two</a><h2>Next</h2>and <b>more</b></div>",
     ["See one, two", "Next", "and more"]),
    ("start<p>middle</p>end", ["start", "middle", "end"]),
    ("<article><h2>Title</h2><time>May 5, 2020</time><p>Body</p></article>", ["Title", "May 5, 2020", "Body"]),
    ("<section>Lead <b>bold</b><p>para</p><i>tail</i></section>", ["Lead bold", "para", "tail"]),
    ("<form>We use <span>cookies</span>.<button>OK</button>Thanks</form>", ["We use cookies.", "OK", "Thanks"]),
    ("<ul>Intro<li>one</li><span>between</span><li>two</li></ul>", ["Intro", "one", "between", "two"]),
    ("<div>a<div style='display:none !important'>gone</div>b</div>", ["a", "b"]),
    ("<p>shown</p><dialog><p>closed</p></dialog><dialog open>open</dialog>", ["shown", "open"]),
    ("<p>pick<input list=c><datalist id=c><option>Red<option>Blue</datalist></p>", ["pick"]),
    ("<div><fieldset><legend>Leg</legend>Alpha</fieldset></div>", ["Leg Alpha"]),
], ids=["text after a block", "inline link", "list and table", "block in an inline element",
        "links, heading, bold", "text in the body", "article date", "section text", "form text",
        "list text", "important display none", "closed dialog", "datalist", "legend"])
def test_html_text_keeps_page_order(body, pieces):
    text = _html(body).text()
    positions = [text.find(piece) for piece in pieces]
    assert -1 not in positions, text
    assert positions == sorted(positions), text
    words = [word for word in text.split() if any(ch.isalnum() for ch in word)]  # no list marks
    assert words == " ".join(pieces).split()


@pytest.mark.parametrize("body, links", [
    ("<p>See <a href='/a'>one</a> and <a href=' b?x=1&amp;y=2 '>the <b>two</b></a>.</p>",
     [("/a", "one"), (" b?x=1&y=2 ", "the two")]),
    ("<ul><li>Go <a href=u>home</a><ul><li><a href=v>deeper</a></li></ul></li></ul>",
     [("u", "home"), ("v", "deeper")]),
    ("<table><tr><th>By <a href=n>name</a></th><td><a href=c>cell</a> and "
     "<a href=d>more</a></td></tr></table>", [("n", "name"), ("c", "cell"), ("d", "more")]),
    ("<h2>About <a href='#x'>x</a></h2><pre>run <a href=t>the\n  tool</a></pre>",
     [("#x", "x"), ("t", "the tool")]),
    ("<blockquote>As <a href=s>said</a></blockquote><dl><dt><a href=t>Term</a></dt>"
     "<dd>See <a href=d>detail</a></dd></dl>", [("s", "said"), ("t", "Term"), ("d", "detail")]),
    ("<div>Read <a href=u>more</a> about it</div>", [("u", "more")]),
    ("<p><a href='/'><img src=logo.png alt=Home></a> and <a href=e></a><a>plain</a></p>",
     [("/", "Home")]),
], ids=["paragraph", "nested list", "table cells", "heading and code", "quote and definitions",
        "container", "image link"])
def test_html_every_link_reaches_links_with_its_own_words(body, links):
    doc = _html(body)
    assert [(link["url"], link["text"]) for link in doc.links()] == links
    text = doc.text()
    for _, words in links:
        if words != "Home":
            assert words.split()[0] in text  # the block keeps the link's words


BODY_TEXT = "".join(f"<p>Body line {i} of the page, in the body size.</p>" for i in range(12))


@pytest.mark.parametrize("body, outline", [
    ("<h2>What is it?</h2>", [(2, "What is it?")]),
    ("<h2>Read this first!</h2>", [(2, "Read this first!")]),
    ("<h3>Summary.</h3>", [(3, "Summary.")]),
    ("<h2>Birds, fish and the long list of everything else seen along the coast</h2>",
     [(2, "Birds, fish and the long list of everything else seen along the coast")]),
    ("<h4>Results. The birds came back</h4>", [(4, "Results. The birds came back")]),
    ("<div role=heading aria-level=3>Why now?</div>", [(3, "Why now?")]),
    (BODY_TEXT + "<h6>Notes</h6>" + BODY_TEXT, [(6, "Notes")]),
    ("<h2>One</h2><h2>Two</h2>", [(2, "One"), (2, "Two")]),
    ("<h2>One</h2><div role=heading aria-level=2>Two</div><h2>Three</h2>",
     [(2, "One"), (2, "Two"), (2, "Three")]),
], ids=["question", "exclamation", "full stop", "long with a comma", "sentence break",
        "role heading", "body size", "two in a row", "three in a row"])
def test_html_declared_headings_stay_headings_one_each(body, outline):
    doc = _html(body)
    assert [(entry["level"], entry["text"]) for entry in doc.outline()] == outline
    lines = doc.markdown().splitlines()
    for level, text in outline:
        assert "#" * level + " " + text in lines


CORPUS_FILES = sorted(CORPUS.glob("*.html")) if CORPUS.is_dir() else []


@pytest.mark.skipif(not CORPUS_FILES, reason="shared corpus not present")
@pytest.mark.parametrize("path", CORPUS_FILES, ids=lambda p: p.name)
def test_corpus_html_answers_every_query(path):
    doc = zirivar.Document.open(str(path))
    assert doc.format == "HTML"
    text = doc.text()
    assert text.strip(), path.name
    doc.markdown()
    doc.text_by_page()
    doc.markdown_by_page()
    doc.images()
    doc.links()
    doc.tables()
    doc.outline()
    doc.to_json()
    doc.chunks_by_page()
    doc.warnings()
    assert doc.processability().health in ("ok", "degraded", "blocked")
    for page in doc.pages():
        page.text()
        page.markdown()
        page.tables()
        page.links()
    word = text.split()[0]
    assert doc.search(word), word


class _AnchorParser(html.parser.HTMLParser):
    """The links a reader of the page sees, as BeautifulSoup's html.parser tree gives them: every
    `a` with an href and its words (white space collapsed), or for a link of only images the first
    alternative text; text of scripts and styles is left out."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self._open = None  # [href, text pieces, first alternative text] of the link being read
        self._skip = 0

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("script", "style", "template", "noscript"):
            self._skip += 1
        elif tag == "a" and "href" in attrs:
            self._open = [attrs["href"] or "", [], None]
        elif tag == "img" and self._open is not None and self._open[2] is None:
            self._open[2] = " ".join((attrs.get("alt") or "").split()) or None

    def handle_endtag(self, tag):
        if tag in ("script", "style", "template", "noscript"):
            self._skip = max(0, self._skip - 1)
        elif tag == "a" and self._open is not None:
            href, pieces, alt = self._open
            words = " ".join("".join(pieces).split()) or alt
            if words:
                self.links.append((href, words))
            self._open = None

    def handle_data(self, data):
        if self._open is not None and not self._skip:
            self._open[1].append(data)


@pytest.mark.skipif(not CORPUS_FILES, reason="shared corpus not present")
@pytest.mark.parametrize("path", CORPUS_FILES, ids=lambda p: p.name)
def test_corpus_html_links_match_the_pages_anchors(path):
    parser = _AnchorParser()
    parser.feed(path.read_text(encoding="utf-8"))
    parser.close()
    ours = [(link["url"], " ".join(link["text"].split())) for link in zirivar.Document.open(str(path)).links()]
    # links() gives a link repeated in one block (a citation marker cited twice) once.
    assert set(ours) == set(parser.links), f"{len(ours)} links, the page has {len(parser.links)}"
    assert len(ours) >= len(set(parser.links))


def _corpus(name):
    path = CORPUS / name
    if not path.is_file():
        pytest.skip("shared corpus not present")
    return zirivar.Document.open(str(path))


def test_corpus_article_dates_are_kept():
    path = CORPUS.parents[1] / "office-more" / "readability" / "aclu.html"
    if not path.is_file():
        pytest.skip("shared corpus not present")
    text = zirivar.Document.open(str(path)).text()
    for date in ["February 12, 2018", "April 26, 2018", "April 2, 2018", "April 20, 2018", "April 12, 2018"]:
        assert date in text


def test_corpus_rich_table_cells_keep_nested_lists_in_their_cells():
    doc = _corpus("html_rich_table_cells.html")
    tables = doc.tables()
    assert len(tables) >= 2
    first = tables[0]
    header = [cell["text"] for cell in first["cells"] if cell["row"] == 0]
    assert header == ["Name", "Habitat", "Comment"]
    teal = {cell["col"]: cell["text"] for cell in first["cells"] if cell["row"] == 4}
    assert teal[0] == "Teal"
    assert "Fly south in winter" in teal[2] and "Build nest on ground" in teal[2]
    assert (first["rows"], first["cols"]) == (5, 3)


def test_corpus_nested_blocks_in_list_items_are_kept():
    doc = _corpus("html_nested_block_in_list_item.html")
    markdown = doc.markdown()
    for piece in ("1. Step 1 text", "Note text", "First paragraph block Second paragraph block",
                  "Nested detail 1", "Nested detail 2"):
        assert piece in markdown, piece
    assert doc.image_count() == 2


def test_corpus_description_list_keeps_nested_terms():
    text = _corpus("html_description_list.html").text()
    for piece in ("Sub-term A", "Detail for sub-term A.", "Sub-term D", "Detail for sub-term D."):
        assert piece in text, piece


def _rows(table):
    rows = {}
    for cell in table["cells"]:
        rows.setdefault(cell["row"], {})[cell["col"]] = cell["text"]
    return [[row[col] for col in sorted(row)] for _, row in sorted(rows.items())]


@pytest.mark.parametrize("body, tables, text", [
    ("<table><tr><td>a</td><td>b</td></tr></table><table><tr><td>1</td><td>2</td></tr></table>",
     [[["a", "b"]], [["1", "2"]]],
     "a   | b  \n----+----\n\n1   | 2  \n----+----"),
    ("<table><tr><th>H1</th><th>H2</th></tr><tr><td>x</td><td>y</td></tr></table>"
     "<table><tr><th>K1</th><th>K2</th></tr><tr><td>p</td><td>q</td></tr></table>",
     [[["H1", "H2"], ["x", "y"]], [["K1", "K2"], ["p", "q"]]],
     "H1  | H2 \n----+----\nx   | y  \n\nK1  | K2 \n----+----\np   | q"),
    ("".join(f"<table><tr><td>r{n}a</td><td>r{n}b</td><td>r{n}c</td></tr></table>" for n in range(3)),
     [[[f"r{n}a", f"r{n}b", f"r{n}c"]] for n in range(3)],
     "\n\n".join(f"r{n}a | r{n}b | r{n}c\n----+-----+----" for n in range(3))),
    ("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"
     "<table><tr><td></td><td>x</td></tr><tr><td>y</td><td>z</td></tr></table>",
     [[["a", "b"], ["c", "d"]], [["x"], ["y", "z"]]],
     "a   | b  \n----+----\nc   | d  \n\n    | x  \n----+----\ny   | z"),
], ids=["two tables", "two tables with header rows", "one-row tables", "blank first cell"])
def test_adjacent_html_tables_stay_apart(body, tables, text):
    doc = _html(body)
    assert [_rows(table) for table in doc.tables()] == tables
    assert doc.text() == text
    assert [element["type"] for element in doc.to_json()["elements"]] == ["table"] * len(tables)


def test_a_table_of_one_cell_before_another_table_stays_a_table_of_its_own():
    """A title table of one cell right before a table whose grid starts at the same cell, two
    tables of one cell and two tables of one row of two cells back to back: each table element is
    one table in tables(), text() and the tree; a table nested in a cell keeps its text there."""
    doc = zirivar.Document.open(str(FIXTURES / "title_tables.html"))
    tables = doc.tables()
    assert [(table["rows"], table["cols"]) for table in tables] == [
        (1, 1), (2, 2), (1, 1), (1, 1), (1, 2), (1, 2)]
    assert [_rows(table) for table in tables] == [
        [["The SAS System"]],
        [["Obs", "Name"], ["1", "Ada Lovelace"]],
        [["First title"]],
        [["Second title"]],
        [["a", "b"]],
        [["c", "d"]],
    ]
    assert doc.text() == (
        "Before the tables\n\n"
        "The SAS System\n--------------\n\n"
        "Obs | Name        \n----+-------------\n1   | Ada Lovelace\n\n"
        "First title\n-----------\n\n"
        "Second title\n------------\n\n"
        "a   | b  \n----+----\n\n"
        "c   | d  \n----+----\n\n"
        "After the tables"
    )
    elements = doc.to_json()["elements"]
    assert [element["type"] for element in elements] == ["paragraph"] + ["table"] * 6 + ["paragraph"]
    assert [(element["headers"], element["data"]) for element in elements[1:3]] == [
        (["The SAS System"], []), (["Obs", "Name"], [["1", "Ada Lovelace"]])]
