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
import sys
import zipfile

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
