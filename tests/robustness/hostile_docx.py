#!/usr/bin/env python3
"""Deterministic generator of hostile DOCX packages: mutations of real files and structural attacks.

`generate(bases, count, random_state)` yields (name, bytes) pairs; the same bases, count and
random_state give the same files. Mutations cut, drop, repeat or scramble bytes of one story part
(main document, header, footer, notes, comments) or of the relationship and style parts, and
re-pack the archive; attacks build story markup that is deep or large where the reader keeps state:
nested tables, text boxes and mc:Choice branches, huge spans and merges, many warnings.
Write the files and run them through every query with run_corpus.py, e.g.
    .venv/bin/python tests/robustness/hostile_docx.py ../shared/corpus/office-docling/docx 200 build/hostile-docx
    .venv/bin/python tests/robustness/run_corpus.py --only build/hostile-docx/*.docx
"""
import io
import pathlib
import random
import struct
import sys
import zipfile
import zlib

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def package(parts, stored=()):
    """A ZIP archive of the parts, deflated except those named in `stored`."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in parts.items():
            method = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_DEFLATED
            archive.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data, method)
    return out.getvalue()


FOOTER_RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rIdF" Target="footer1.xml" Type="http://schemas.openxmlformats.org/'
               'officeDocument/2006/relationships/footer"/></Relationships>')


def over_limit_package(main, others):
    """The main part with 600 MiB of blanks before its closing tags, written as a stream."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo("word/document.xml", (2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        end = main.index(b"</w:body>")
        with archive.open(info, "w", force_zip64=True) as part:
            part.write(main[:end])
            blanks = b" " * (1 << 20)
            for _ in range(600):
                part.write(blanks)
            part.write(main[end:])
        for name, data in others.items():
            archive.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def damaged_packages():
    """Whole packages damaged where a reader may lose content without a word: (name, bytes)."""
    story = "".join(f"<w:p><w:r><w:t>Paragraph {i} of the body</w:t></w:r></w:p>" for i in range(20))
    footer = f'<w:ftr {W}><w:p><w:r><w:t>Footer text</w:t></w:r></w:p></w:ftr>'
    with_footer = {"word/_rels/document.xml.rels": FOOTER_RELS, "word/footer1.xml": footer}
    # The main part's bytes no longer match its CRC: the body is lost, the footer is not.
    stored = package({"word/document.xml": document(story), **with_footer}, stored={"word/document.xml"})
    at = stored.index(b"Paragraph 7")
    yield "main_part_crc", stored[:at] + b"p" + stored[at + 1:]
    # The main part inflates past the 512 MiB entry limit (a 600 MiB run of blanks inside the body).
    yield "main_part_over_limit", over_limit_package(document(story), with_footer)
    # Parts that end early: inside text, after a start tag, and empty.
    body = document(story)
    cut = body.index(b"Paragraph 12") + 5
    yield "main_part_cut_in_text", package({"word/document.xml": body[:cut], **with_footer})
    yield "footer_cut_after_start_tag", package({"word/document.xml": body, **with_footer,
                                                 "word/footer1.xml": footer[:footer.index("<w:t>") + 5]})
    yield "main_part_empty", package({"word/document.xml": b"", **with_footer})


PNG = b"\x89PNG\r\n\x1a\n"
# The smallest real picture: a 1 x 1 grey PNG.
TINY_PNG = (PNG + bytes.fromhex("0000000d49484452000000010000000108000000003a7e9b55"
                                "0000000a49444154789c63680000008200816cd3c1e80000000049454e44ae426082"))
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def inflating_picture(size):
    """A picture entry's deflated data, CRC and size: a PNG signature then zeros, `size` bytes in all."""
    deflate, crc, left = zlib.compressobj(9, zlib.DEFLATED, -15), zlib.crc32(PNG), size - len(PNG)
    chunks, zeros = [deflate.compress(PNG)], bytes(1 << 20)
    while left > 0:
        piece = zeros[:min(left, len(zeros))]
        chunks.append(deflate.compress(piece))
        crc, left = zlib.crc32(piece, crc), left - len(piece)
    chunks.append(deflate.flush())
    return b"".join(chunks), crc, size


def raw_package(entries):
    """A ZIP archive of (name, deflated data, crc, size) entries, written by hand so that one deflated
    stream can serve several entries. An entry whose data is None shares the stored data of the entry
    before it (its directory record points at the same local header)."""
    out, central = io.BytesIO(), []
    for name, data, crc, size in entries:
        encoded = name.encode()
        if data is None:
            data = stored_data
        else:
            offset, stored_data = out.tell(), data
            fields = struct.pack("<HHHHHIII", 20, 0, 8, 0, 0x5821, crc, len(data), size)
            out.write(b"PK\x03\x04" + fields + struct.pack("<HH", len(encoded), 0) + encoded + data)
        fields = struct.pack("<HHHHHIII", 20, 0, 8, 0, 0x5821, crc, len(data), size)
        central.append(b"PK\x01\x02" + struct.pack("<H", 20) + fields
                       + struct.pack("<HHHHHII", len(encoded), 0, 0, 0, 0, 0, offset) + encoded)
    start = out.tell()
    directory = b"".join(central)
    out.write(directory + b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(central), len(central),
                                                        len(directory), start, 0))
    return out.getvalue()


def picture_package(shown, pictures, picture_bytes, recorded_bytes=None, shared=False):
    """Text, a header and a footer around drawings of the pictures named by `shown` (1-based numbers
    of image1.png ... image`pictures`.png, each inflating to `picture_bytes` and recording
    `recorded_bytes`, by default that size; with `shared` they all keep one stored copy), followed
    by a real small chart picture (chart.png)."""
    def drawing(rel, name):
        return (f'<w:p><w:r><w:drawing><wp:docPr id="1" name="{name}" descr="{name}"/>'
                f'<a:blip r:embed="{rel}"/></w:drawing></w:r></w:p>')
    body = ("<w:p><w:r><w:t>Text before the pictures</w:t></w:r></w:p>"
            + "".join(drawing(f"rIdImage{index}", f"Bomb {index}") for index in shown)
            + drawing("rIdChart", "Chart") + "<w:p><w:r><w:t>Text after the pictures</w:t></w:r></w:p>")
    main = (f'<w:document {W} {R} {A} xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/'
            f'wordprocessingDrawing"><w:body>{body}</w:body></w:document>').encode()
    rels = "".join(f'<Relationship Id="rIdImage{index}" Type="{REL_TYPE}image" Target="media/image{index}.png"/>'
                   for index in range(1, pictures + 1))
    rels += (f'<Relationship Id="rIdChart" Type="{REL_TYPE}image" Target="media/chart.png"/>'
             f'<Relationship Id="rIdH" Type="{REL_TYPE}header" Target="header1.xml"/>'
             f'<Relationship Id="rIdF" Type="{REL_TYPE}footer" Target="footer1.xml"/>')
    parts = {
        "word/document.xml": main,
        "word/_rels/document.xml.rels": ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                                         f'relationships">{rels}</Relationships>').encode(),
        "word/header1.xml": f'<w:hdr {W}><w:p><w:r><w:t>Header text</w:t></w:r></w:p></w:hdr>'.encode(),
        "word/footer1.xml": f'<w:ftr {W}><w:p><w:r><w:t>Footer text</w:t></w:r></w:p></w:ftr>'.encode(),
        "word/media/chart.png": TINY_PNG,
    }
    entries = []
    for name, data in parts.items():
        deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
        entries.append((name, deflate.compress(data) + deflate.flush(), zlib.crc32(data), len(data)))
    data, crc, size = inflating_picture(picture_bytes)
    recorded = size if recorded_bytes is None else recorded_bytes
    entries += [(f"word/media/image{index}.png", None if shared and index > 1 else data, crc, recorded)
                for index in range(1, pictures + 1)]
    return raw_package(entries)


def image_bomb(pictures, picture_bytes):
    """`pictures` pictures that each inflate to `picture_bytes`, each shown once (picture_package)."""
    return picture_package(range(1, pictures + 1), pictures, picture_bytes)


def picture_shown_many_times(shows=30, picture_bytes=100 << 20):
    """One picture of `picture_bytes` shown by `shows` drawings."""
    return picture_package([1] * shows, 1, picture_bytes)


def understated_pictures(pictures=20, picture_bytes=100 << 20, recorded_bytes=100):
    """`pictures` pictures whose entries record `recorded_bytes` each but inflate to `picture_bytes`,
    all kept in one stored copy."""
    return picture_package(range(1, pictures + 1), pictures, picture_bytes, recorded_bytes, shared=True)


COMMENTS_RELS = (f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 f'<Relationship Id="rIdC" Type="{REL_TYPE}comments" Target="document.xml"/>'
                 f'<Relationship Id="rIdF" Type="{REL_TYPE}footer" Target="footer1.xml"/></Relationships>')


def comments_at_main_part():
    """A comments relationship aimed at the main part itself, beside a footer."""
    body = "".join(f"<w:p><w:r><w:t>Body paragraph {index}</w:t></w:r></w:p>" for index in range(1, 4))
    return package({"word/document.xml": document(body), "word/_rels/document.xml.rels": COMMENTS_RELS,
                    "word/footer1.xml": f'<w:ftr {W}><w:p><w:r><w:t>Footer text</w:t></w:r></w:p></w:ftr>'})


STORY_ROOTS = {"header": ("hdr", "header1.xml"), "footer": ("ftr", "footer1.xml"),
               "footnotes": ("footnotes", "footnotes.xml"), "endnotes": ("endnotes", "endnotes.xml"),
               "comments": ("comments", "comments.xml")}


def story_named_many_times(kind="header", relationships=1_000, paragraphs=1_000):
    """A short body and one `kind` story part (about 50 KB of text in `paragraphs` paragraphs, in
    notes or comments where the kind has them) named by `relationships` relationships of the main
    part."""
    root, target = STORY_ROOTS[kind]
    paras = "".join(f"<w:p><w:r><w:t>{kind} line {index}</w:t></w:r></w:p>" for index in range(paragraphs))
    if kind in ("footnotes", "endnotes", "comments"):
        item = kind[:-1]
        paras = f'<w:{item} w:id="1">{paras}</w:{item}>'
    rels = "".join(f'<Relationship Id="rId{index}" Type="{REL_TYPE}{kind}" Target="{target}"/>'
                   for index in range(1, relationships + 1))
    return package({
        "word/document.xml": document("<w:p><w:r><w:t>Body text</w:t></w:r></w:p>"),
        "word/_rels/document.xml.rels": ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                                         f'relationships">{rels}</Relationships>'),
        f"word/{target}": f"<w:{root} {W}>{paras}</w:{root}>",
    })


def links_without_relationships(count=200_000, distinct=False):
    """`count` one-word paragraphs, each a hyperlink whose relationship the package does not hold (it has no
    relationship part): all naming one id, or each an id of its own when `distinct`."""
    rels = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    body = "".join(f'<w:p><w:hyperlink r:id="rIdNone{index if distinct else ""}"><w:r><w:t>link{index}</w:t></w:r>'
                   "</w:hyperlink></w:p>" for index in range(count))
    return package({"word/document.xml": f"<w:document {W} {rels}><w:body>{body}</w:body></w:document>"})


def document(body):
    return f'<w:document {W}><w:body>{body}</w:body></w:document>'.encode()


def attacks():
    para = "<w:p><w:r><w:t>x</w:t></w:r></w:p>"
    yield "deep_tables", document("<w:tbl><w:tr><w:tc>" * 20000 + para + "</w:tc></w:tr></w:tbl>" * 20000)
    yield "deep_text_boxes", document(
        "<w:p><w:r><w:txbxContent>" * 20000 + para + "</w:txbxContent></w:r></w:p>" * 20000)
    yield "deep_choices", document(
        "<w:p><w:r>" + "<mc:AlternateContent><mc:Choice>" * 20000 + "<w:t>c</w:t>"
        + "</mc:Choice></mc:AlternateContent>" * 20000 + "<w:t>after</w:t></w:r></w:p>")
    yield "huge_spans", document("<w:tbl>" + "".join(
        "<w:tr>" + "<w:tc><w:tcPr><w:gridSpan w:val=\"4294967295\"/><w:vMerge%s/></w:tcPr>%s</w:tc>"
        % (' w:val="restart"' if row == 0 else "", para) * 50 + "</w:tr>" for row in range(200)) + "</w:tbl>")
    yield "many_warnings", document("".join(
        f'<w:p><w:pPr><w:pStyle w:val="s{index}"/><w:numPr><w:numId w:val="{index}"/></w:numPr></w:pPr>'
        f'<w:del><w:r><w:t>d</w:t></w:r></w:del><w:r><w:footnoteReference/><w:t>t</w:t></w:r></w:p>'
        for index in range(20000)))
    yield "many_runs", document("<w:p>" + "<w:r><w:t>w </w:t></w:r>" * 200000 + "</w:p>")
    # 500,000 one-letter paragraphs: 17 MB of main part in a 50 KB file, the cost is all per paragraph.
    yield "tiny_paragraphs", document("<w:p><w:r><w:t>x</w:t></w:r></w:p>" * 500_000)
    # One 1 MB cell in a column of 1,000 short ones: padding every row to it gives a gigabyte.
    cell = "<w:tr><w:tc><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:tc></w:tr>"
    yield "table_padding", document("<w:tbl>" + cell % ("x" * (1 << 20)) + cell % "v" * 999 + "</w:tbl>")


def mutate(rng, data):
    choice = rng.randrange(4)
    if not data:
        return data
    at = rng.randrange(len(data))
    if choice == 0:
        return data[:at]
    if choice == 1:
        return data[:at] + data[at + rng.randrange(1, 200):]
    if choice == 2:
        span = data[at:at + rng.randrange(1, 400)]
        return data[:at] + span * rng.randrange(2, 50) + data[at:]
    scrambled = bytearray(data)
    for _ in range(rng.randrange(1, 20)):
        scrambled[rng.randrange(len(scrambled))] = rng.choice(b"<>/=\"&;:w \x00\xff")
    return bytes(scrambled)


def generate(bases, count, random_state):
    rng = random.Random(random_state)
    for name, data in attacks():
        yield f"attack_{name}.docx", package({"word/document.xml": data})
    for name, data in damaged_packages():
        yield f"damaged_{name}.docx", data
    if not bases:
        return
    for index in range(count):
        base_name, base = bases[rng.randrange(len(bases))]
        parts = {}
        with zipfile.ZipFile(io.BytesIO(base)) as archive:
            for info in archive.infolist():
                parts[info.filename] = archive.read(info.filename)
        targets = [name for name in parts if name.endswith(".xml") or name.endswith(".rels")]
        stories = [name for name in targets if name.startswith("word/")]
        target = rng.choice(stories or targets)
        parts[target] = mutate(rng, parts[target])
        yield f"mutation_{index:04d}_{pathlib.Path(base_name).stem}.docx", package(parts)


def main():
    corpus, count, out = pathlib.Path(sys.argv[1]), int(sys.argv[2]), pathlib.Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    bases = [(path.name, path.read_bytes()) for path in sorted(corpus.glob("*.docx"))]
    for name, data in generate(bases, count, 1):
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
