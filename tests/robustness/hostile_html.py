#!/usr/bin/env python3
"""Deterministic generator of hostile HTML: mutations of real pages and structural attacks.

`generate(bases, count, random_state)` yields (name, bytes) pairs; the same bases, count and
random_state give the same files. Mutations cut, repeat, drop or scramble slices of a real page
(cut at character boundaries, so most stay UTF-8 and reach the parser; some are left invalid on
purpose); attacks nest elements deeply, span table cells hugely, repeat report keys and
unbalance markup. Write the files and run them through every query with run_corpus.py, e.g.
    .venv/bin/python tests/robustness/hostile_html.py ../shared/corpus/office-docling/html 200 build/hostile-html
    .venv/bin/python tests/robustness/run_corpus.py --only build/hostile-html/*.html
"""
import pathlib
import random
import sys


def attacks():
    deep = 20_000
    yield "deep_spans", ("<p>" + "<span>" * deep + "x" + "</span>" * deep + "</p>").encode()
    yield "deep_unclosed_b", ("<p>" + "<b>" * 5_000 + "x").encode()
    yield "deep_tables", ("<table><tr><td>" * 5_000 + "x").encode()
    yield "deep_lists", ("<ul><li>" * 2_000 + "x").encode()
    yield "deep_sections", ("<section>" * 3_000 + "<p>x</p>").encode()
    yield "deep_roles", ("<div role='list'><div role='listitem'>" * 2_000 + "x").encode()
    yield "huge_spans", ("<table>" + "<tr>" + "<td rowspan=256 colspan=256>x</td>" * 2_000
                         + "</tr>" * 300 + "</table>").encode()
    yield "many_styles", "".join(f"<div style='display:x{i};float:y{i};column-count:{i}'>t</div>"
                                 for i in range(20_000)).encode()
    yield "stray_structure", ("</td></tr><tr><caption><td rowspan=9999999999>x<th colspan=-1>"
                              "<option><li><dd><dt><select><textarea>" * 500).encode()
    yield "nul_and_controls", ("<p>a\x00b\x01c\x0b</p><title>\x00</title>" * 1000).encode()
    # 100,000 distinct attributes on one element: the parser compares each name with all before it.
    yield "many_attributes", ("<p>before</p><div " + " ".join(f"a{i}=v" for i in range(100_000))
                              + ">inside</div><p>after</p>").encode()
    # <pre> nested 100,000 deep, each start tag checking scopes through all the open ones.
    yield "deep_pre", ("<p>before</p>" + "<pre>x" * 100_000).encode()
    # Formatting elements left open, 100,000 deep: each tag looks them up among the open elements.
    yield "deep_formatting", ("<p>before</p>" + "<u><s>x" * 100_000).encode()
    # Bold left open in 100,000 paragraphs, each with its own attributes: every paragraph opens
    # all the earlier ones again.
    yield "formatting_left_open", ("<p>before</p>" + "".join(f"<p><b c={i}>x" for i in range(100_000))).encode()
    # 1,500 rows of 100 cells each spanning 256 rows: every row's cells are pushed right past
    # the cells spanning down from the rows above, into a grid 25,600 columns wide.
    yield "shifted_spans", ("<table>" + ("<tr>" + "<td rowspan=256>x" * 100) * 1_500
                            + "</table>").encode()
    # One 64 KiB cell in a column of 2,000 short ones: padding every row to it gives 128 MB.
    yield "table_padding", ("<table><tr><td>" + "x" * (64 << 10) + "</td></tr>"
                            + "<tr><td>v</td></tr>" * 1999 + "</table>").encode()


def mutate(data: bytes, rng: random.Random) -> bytes:
    out = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        if not out:
            break
        start = rng.randrange(len(out))
        end = min(len(out), start + rng.randint(1, 4096))
        action = rng.randrange(4)
        if action == 0:
            del out[start:end]
        elif action == 1:
            out[start:start] = out[start:end] * rng.randint(2, 50)
        elif action == 2:
            piece = out[start:end]
            rng.shuffle(piece)
            out[start:end] = piece
        else:
            out[start:start] = rng.choice([b"<table>", b"</table>", b"<td colspan=0>", b"<li>",
                                           b"<svg>", b"<template>", b"<!--", b"<![CDATA[", b"\xff"])
    return bytes(out)


def generate(bases, count, random_state):
    rng = random.Random(random_state)
    yield from attacks()
    for index in range(count):
        base = rng.choice(bases)
        yield f"mutation_{index:04d}_{base.stem}", mutate(base.read_bytes(), rng)


def main(folder: str, count: str, out_folder: str) -> int:
    bases = sorted(pathlib.Path(folder).glob("*.htm*"))
    out = pathlib.Path(out_folder)
    out.mkdir(parents=True, exist_ok=True)
    for name, data in generate(bases, int(count), random_state=7):
        (out / f"{name}.html").write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
