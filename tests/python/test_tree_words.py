"""Every word the decoded document tree shows on a page is a word the layout text reads on that page, over
every shared PDF. The two roads may differ in what follows: the comparison removes those differences before
it compares (see `layout_words` and `tree_word_is_read`)."""

import unicodedata
from pathlib import Path

import pytest

import zirivar
from conftest import node_texts, walk_tree

SHARED_CORPUS = Path(__file__).resolve().parents[2].parent / "shared" / "corpus"

# Files whose tree still shows words their layout text does not read, with what differs. The check holds
# over every other file, so that a file read alike today fails the check when either road changes.
KNOWN_DIFFERENCES = {
    # The roads set a space at different places between glyphs of one line.
    "extra-attrs-example.pdf": 'text() glues the words of one line in three fonts: "BlackRedArial", tree "Black Red Arial"',
    "issue1905.pdf": 'chart axis labels: tree "10Oct 10Nov", text() "10 Oct 10 Nov" (both "10Dec")',
    "issue20232.pdf": 'tree "Ç56", text() "Ç 56"',
    "issue6127.pdf": 'text() "sécuritésoc iale", "L\'ORGANISM E", "renouvellera i" where the tree reads the words whole;'
                     ' tree "foy. er" where text() reads "foyer ."',
    "issue-316-example.pdf": 'the roads set a space at different places in a formula: tree "ðtð162Þ", "0:42 Þ",'
                             ' text() "ðt ð162Þ", "0:42Þ"',
    "bug1997343.pdf": 'raised and lowered letters: tree "LaTeX", "bibTeX", text() "LATEX", "bibTEX"; maths commas: tree'
                      ' "𝑎, 𝑏, 𝑐", text() "𝑎, 𝑏, such that 𝑐"',
    "habibi-rotated.pdf": 'a right-to-left word beside a left-to-right one: tree "حَبيبيabibi", text() "abibiحَبيبي"',
    "issue-192-example.pdf": 'the roads set a space at different places: tree "baaaabbgabaa", "Aaaabmaaba", "Amaga",'
                             ' text() "b aaaabbgabaa", "Aaaab maaba", "Am aga"',
    "issue-987-test.pdf": 'a tagged word in two marked-content sections: tree "Te xt", text() "Text"',
    # A letter set in another font after a number: the tree parts "11b-hydroxylase" where the layout
    # text reads it whole; and the layout text splits words the tree reads whole.
    "issue-71-duplicate-chars-2.pdf": 'tree "17 a", "11 b -hydroxylase", text() "17a", "11b-hydroxylase";'
                                      ' text() "d iscrètement", "hyper kaliémique" where the tree reads them whole',
}

# The characters of scripts written without spaces between words: their words cannot be told apart by
# spaces, and the tree joins the lines of a paragraph where the layout text breaks them, so their
# characters are compared one by one.
SPACELESS_RANGES = [
    (0x0E00, 0x0EFF),    # Thai, Lao
    (0x1000, 0x109F),    # Myanmar
    (0x1780, 0x17FF),    # Khmer
    (0x2E80, 0x2FDF),    # CJK radicals
    (0x3000, 0x9FFF),    # CJK symbols, kana, unified ideographs
    (0xAC00, 0xD7AF),    # Hangul syllables
    (0xF900, 0xFAFF),    # CJK compatibility ideographs
    (0xFF00, 0xFFEF),    # full-width forms
    (0x20000, 0x3FFFF),  # CJK extensions
]

HYPHENS = "-\u00ad\u2010\u2011"


def is_spaceless(ch):
    code = ord(ch)
    return any(low <= code <= high for low, high in SPACELESS_RANGES)


def is_edge_mark(ch):
    # Punctuation and symbols at a word's edges: the roads may attach a quote, a bracket or a full stop
    # to either neighbour when they split a line into words. An enclosing mark drawn as a glyph of its
    # own (the circle of "©" set as "⃝" and "c") has no letter of its own to stay with either.
    return unicodedata.category(ch)[0] in "PS" or unicodedata.category(ch) == "Me"


def tokens(word):
    """The comparable pieces of one space-delimited word: NFKC, marks stripped at its edges, and each
    character of a spaceless script apart (with the runs of other characters between them)."""
    word = unicodedata.normalize("NFKC", without_spacing_accents(word))
    out, run = [], []
    for ch in word + " ":
        if ch == " " or is_spaceless(ch):
            piece = strip_edges("".join(run))
            if piece:
                out.append(piece)
            run = []
            if ch != " " and not is_edge_mark(ch):
                out.append(ch)
        else:
            run.append(ch)
    return out


def without_spacing_accents(text):
    # An accent drawn as a glyph of its own over its letter (TeX builds accented letters so: "Aviac¸a˜o")
    # is a modifier symbol the roads place each by its own rule, in the word or after the line; the
    # letters of the word are what both must read.
    return "".join(ch for ch in text if unicodedata.category(ch) != "Sk" and not 0x02C6 <= ord(ch) <= 0x02DF)


def strip_edges(text):
    start, end = 0, len(text)
    while start < end and is_edge_mark(text[start]):
        start += 1
    while end > start and is_edge_mark(text[end - 1]):
        end -= 1
    return text[start:end]


def layout_words(page_text):
    """What the layout text reads on a page: its comparable words, and the first halves of words broken
    at a line end (the word before its hyphen), and the runs between the marks of its words."""
    read, halves = set(), set()
    # The layout text draws table rules with "|" beside the words of a cell ("121|JACQUELINE").
    for word in page_text.replace("|", " ").split():
        word = unicodedata.normalize("NFKC", without_spacing_accents(word))
        # Rules drawn with characters ("-----", "====") belong to the layout text's drawing, not to a word.
        if set(word) <= set("_=" + HYPHENS):
            continue
        read.update(tokens(word))
        if word[-1] in HYPHENS:
            half = word.rstrip(HYPHENS)
            while half and is_edge_mark(half[0]):
                half = half[1:]
            if half:
                halves.add(half)
    return read, halves, {piece for word in read for piece in pieces(word)}


def pieces(word):
    """The runs of a word between its punctuation and symbols ("mozilla.com" → "mozilla", "com")."""
    out, run = [], []
    for ch in word + " ":
        if ch == " " or is_edge_mark(ch):
            if run:
                out.append("".join(run))
            run = []
        else:
            run.append(ch)
    return out


def tree_word_is_read(token, read, halves, read_pieces):
    if token in read:
        return True
    # Beside punctuation and symbols the roads may set a space or none: the layout text reads
    # "15)ב()4(" and "25 714 :" where the tree reads "15 )ב() 4 (" and "25:714". Such a word is read when
    # the runs of letters and digits between its marks are.
    if all(piece in read_pieces for piece in pieces(token)):
        return True
    # The tree joins a word broken at a line end ("com-" "pile" → "compile"); the layout text keeps the
    # halves as it shows them. The joined word is read when its halves are.
    for cut in range(1, len(token)):
        head, tail = token[:cut], token[cut:]
        if head in halves and (tail in read or (tail[0] in HYPHENS and tail[1:] in read)):
            return True
    return False


def tree_nodes(doc):
    """The document tree's texts in reading order, as (1-based first page, texts, whether it may run over
    pages: a table or a paragraph): every node's text, and a table's cell texts together."""
    out = []
    for node, page in walk_tree(doc):
        if isinstance(node.get("text"), str):
            out.append((page + 1, [node["text"]], node.get("type") == "paragraph"))
        if node.get("type") == "table":
            out.append((page + 1, node_texts(node), True))
    return out


def unread_tree_words(page_texts, nodes):
    """{page: [tree words the layout text of that page does not read]}. A table or a paragraph that runs
    over pages is written under its first page: its texts are compared with the text of the pages up to
    where the next node starts."""
    layout = {page: layout_words(text) for page, text in page_texts.items()}
    last_page = max(page_texts, default=1)
    unread = {}
    for at, (page, texts, runs_on) in enumerate(nodes):
        pages = [page]
        if runs_on:
            following = nodes[at + 1][0] if at + 1 < len(nodes) else last_page
            pages = range(page, max(page, following) + 1)
        read, halves, read_pieces = set(), set(), set()
        for shown in pages:
            page_read, page_halves, page_pieces = layout.get(shown, (set(), set(), set()))
            read |= page_read
            halves |= page_halves
            read_pieces |= page_pieces
        missing = [token for text in texts for word in text.split() for token in tokens(word)
                   if not tree_word_is_read(token, read, halves, read_pieces)]
        if missing:
            unread.setdefault(page, []).extend(missing)
    return unread


# (layout text of a page, tree text of the page, the tree's words the comparison finds unread)
CASES = [
    ("a com-\npile step", "a compile step", []),
    ("the well-\nknown rule", "the well-known rule", []),
    ("a com-\npile step", "a comp ile step", ["comp", "ile"]),
    ("auquel (à laquelle) ils", "a u q u e l (à laquelle) ils", ["a", "u", "q", "u", "e", "l"]),
    ("languages such as", "languagessuch as", ["languagessuch"]),
    ("121|JACQUELINE H LEWIS|", "121 JACQUELINE H LEWIS", []),
    ("Aviacao Civil ¸ ˜", "Aviac¸a˜o Civil", []),
    ("“Quoted,” he said.", "Quoted, he “said”", []),
    ("25 714 : ; p", "25:714; p", []),
    ("第二条第一項の\n表の青色", "第二条第一項の表の 青色", []),
    ("第二条第一項の", "第二条第三項", ["三"]),
    ("ﬁeld", "field", []),
    ("Text", "Te xt", ["Te", "xt"]),
]


@pytest.mark.parametrize("layout,tree,unread", CASES, ids=[case[1] for case in CASES])
def test_tree_words_the_layout_text_does_not_read(layout, tree, unread):
    assert unread_tree_words({1: layout}, [(1, [tree], False)]).get(1, []) == unread


def test_a_table_over_pages_is_read_on_each():
    pages = {1: "Name Count\nalpha 1", 2: "beta 2", 3: "gamma 3"}
    nodes = [(1, ["Name", "Count", "alpha", "1", "beta", "2"], True), (2, ["beta 2"], False),
             (3, ["gamma"], True), (3, ["alpha"], False)]
    assert unread_tree_words(pages, nodes) == {3: ["alpha"]}


def corpus_pdfs():
    pdfs = sorted(SHARED_CORPUS.glob("pdf-*/*.pdf"))
    if not pdfs:
        pytest.skip("shared corpus not present")
    return pdfs


def test_every_tree_word_is_a_word_of_the_layout_text_on_its_page():
    found = {}
    for path in corpus_pdfs():
        try:
            doc = zirivar.Document.open(str(path))
            nodes = tree_nodes(doc)
        except zirivar.KivoError:
            continue
        unread = unread_tree_words(doc.text_by_page(), nodes)
        if unread:
            found[path.name] = unread
    clean = {name: unread for name, unread in found.items() if name not in KNOWN_DIFFERENCES}
    assert clean == {}
