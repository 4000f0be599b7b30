"""Deterministic generator of hostile PDFs: mutations of real files and hand-built structural attacks.

`generate(bases, count, random_state)` yields (name, bytes) pairs; the same bases, count and random_state give the same
files. Every case is meant to be survivable: a reader must answer with an error or an empty result,
within bounded time and memory.
"""
import random
import re
import zlib

# ---- a raw writer: objects by number, a correct cross-reference table ----


def write_pdf(objs, root=1):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for num in sorted(objs):
        offsets[num] = len(out)
        out += b"%d 0 obj\n" % num + objs[num] + b"\nendobj\n"
    size = max(objs) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for num in range(1, size):
        offset = offsets.get(num)
        out += (b"%010d 00000 n \n" % offset) if offset is not None else b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, xref)
    return bytes(out)


def stream(dict_body, data, flate=False):
    if flate:
        data = zlib.compress(data)
        dict_body += b" /Filter /FlateDecode"
    return b"<< " + dict_body + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
TEXT = b"BT /F1 12 Tf 72 700 Td (Hostile but readable) Tj ET\n"


def one_page(content=TEXT, resources=b"/Font << /F1 5 0 R >>", page_extra=b""):
    """Catalog 1, Pages 2, Page 3, content 4, font 5; callers add objects from 6 on."""
    return {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
           + resources + b" >>" + page_extra + b" >>",
        4: stream(b"", content),
        5: FONT,
    }


HUGE_NUMBERS = [b"2147483647", b"2147483648", b"4294967296", b"9223372036854775807", b"18446744073709551616",
                b"100000000000000000000000000000", b"-1", b"-2147483649", b"0", b"1e308", b"3.4e38", b"-0.0"]


# ---- structural attacks, each built from scratch ----


def deep_array_in_dict(rng):
    depth = rng.choice([1000, 10000, 100000])
    objs = one_page(page_extra=b" /Deep " + b"[" * depth + b"1" + b"]" * depth)
    return write_pdf(objs)


def deep_array_in_content(rng):
    depth = rng.choice([1000, 10000, 200000])
    content = TEXT + b"[" * depth + b"(x) " + b"]" * rng.choice([0, depth]) + b" TJ\n" + TEXT
    return write_pdf(one_page(content))


def deep_dict_in_content(rng):
    depth = rng.choice([1000, 50000])
    content = b"/Span " + b"<< /A " * depth + b"1" + b" >>" * depth + b" BDC " + TEXT + b"EMC\n"
    return write_pdf(one_page(content))


def form_chain(rng):
    """Form i draws form i+1; the chain is long, and may fan out (each form drawing the next twice)."""
    depth = rng.choice([50, 500, 5000])
    fan = rng.choice([1, 2, 3])
    if fan > 1:
        depth = rng.choice([24, 40, 64])
    objs = one_page(b"/Fm0 Do\n", b"/Font << /F1 5 0 R >> /XObject << /Fm0 10 0 R >>")
    for i in range(depth):
        body = (b"q 1 0 0 1 1 1 cm /Fm%d Do Q\n" % (i + 1)) * fan + TEXT
        objs[10 + i] = stream(
            b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >>"
            b" /XObject << /Fm%d %d 0 R >> >>" % (i + 1, 11 + i), body)
    objs[10 + depth] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >>",
                              TEXT)
    return write_pdf(objs)


def form_cycle(rng):
    length = rng.choice([1, 2, 7])
    objs = one_page(b"/Fm0 Do\n", b"/Font << /F1 5 0 R >> /XObject << /Fm0 10 0 R >>")
    for i in range(length):
        nxt = (i + 1) % length
        objs[10 + i] = stream(
            b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >>"
            b" /XObject << /Fm%d %d 0 R >> >>" % (nxt, 10 + nxt), TEXT + b"/Fm%d Do /Fm%d Do\n" % (nxt, nxt))
    return write_pdf(objs)


def type3_recursion(rng):
    """A Type 3 glyph that shows itself."""
    objs = one_page(b"BT /T3 12 Tf 72 700 Td (aaaa) Tj ET\n", b"/Font << /T3 6 0 R /F1 5 0 R >>")
    objs[6] = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
               b" /CharProcs << /a 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >>"
               b" /FirstChar 97 /LastChar 97 /Widths [1000] /Resources << /Font << /T3 6 0 R >> >> >>")
    objs[7] = stream(b"", b"1000 0 d0 BT /T3 12 Tf 0 0 Td (aa) Tj ET 0 0 100 100 re f\n")
    return write_pdf(objs)


def cyclic_page_tree(rng):
    shape = rng.randrange(5)
    objs = one_page()
    if shape == 0:  # Kids points back at the root
        objs[2] = b"<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>"
    elif shape == 1:  # a page whose Parent is itself, with no MediaBox or Resources to find
        objs[3] = b"<< /Type /Page /Parent 3 0 R /Contents 4 0 R >>"
    elif shape == 2:  # Parent chain cycling between two intermediate nodes, attributes inherited
        objs[2] = b"<< /Type /Pages /Kids [6 0 R] /Count 1 >>"
        objs[6] = b"<< /Type /Pages /Parent 7 0 R /Kids [3 0 R] /Count 1 >>"
        objs[7] = b"<< /Type /Pages /Parent 6 0 R /Kids [6 0 R] /Count 1 >>"
        objs[3] = b"<< /Type /Page /Parent 6 0 R /Contents 4 0 R >>"
    elif shape == 3:  # a long chain of intermediate nodes
        depth = rng.choice([100, 5000])
        objs[2] = b"<< /Type /Pages /Kids [10 0 R] /Count 1 >>"
        for i in range(depth):
            objs[10 + i] = b"<< /Type /Pages /Parent %d 0 R /Kids [%d 0 R] /Count 1 >>" % (
                9 + i if i else 2, 11 + i)
        objs[10 + depth] = b"<< /Type /Pages /Parent %d 0 R /Kids [3 0 R] /Count 1 >>" % (9 + depth)
    else:  # the same page listed many times, with a lying Count
        objs[2] = b"<< /Type /Pages /Kids [" + b"3 0 R " * 2000 + b"] /Count " + rng.choice(HUGE_NUMBERS) + b" >>"
    return write_pdf(objs)


def huge_image(rng):
    width, height = rng.choice([(b"2147483647", b"2147483647"), (b"100000", b"100000"), (b"1", b"4294967295"),
                                (b"-5", b"10"), (b"65536", b"65536")])
    bpc = rng.choice([b"1", b"8", b"16"])
    inline = rng.random() < 0.3
    if inline:
        content = b"q 100 0 0 100 72 500 cm BI /W " + width + b" /H " + height + b" /CS /G /BPC " + bpc + \
            b" ID \x00\x00\x00\x00 EI Q\n" + TEXT
        return write_pdf(one_page(content))
    objs = one_page(b"q 100 0 0 100 72 500 cm /Im1 Do Q\n" + TEXT,
                    b"/Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >>")
    objs[6] = stream(b"/Type /XObject /Subtype /Image /Width " + width + b" /Height " + height +
                     b" /ColorSpace /DeviceRGB /BitsPerComponent " + bpc, b"\x00" * 64, flate=True)
    return write_pdf(objs)


def cyclic_outline(rng):
    objs = one_page()
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>"
    objs[6] = b"<< /Type /Outlines /First 7 0 R /Last 8 0 R /Count 2 >>"
    shape = rng.randrange(3)
    if shape == 0:  # siblings in a ring
        objs[7] = b"<< /Title (A) /Parent 6 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>"
        objs[8] = b"<< /Title (B) /Parent 6 0 R /Next 7 0 R /Dest [3 0 R /Fit] >>"
    elif shape == 1:  # an item that is its own child
        objs[7] = b"<< /Title (A) /Parent 6 0 R /First 7 0 R /Last 7 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>"
        objs[8] = b"<< /Title (B) /Parent 6 0 R /Prev 7 0 R /First 6 0 R >>"
    else:  # a very deep outline
        depth = rng.choice([1000, 20000])
        objs[7] = b"<< /Title (A) /Parent 6 0 R /First 10 0 R /Next 8 0 R >>"
        objs[8] = b"<< /Title (B) /Parent 6 0 R /Prev 7 0 R >>"
        for i in range(depth):
            child = b" /First %d 0 R" % (11 + i) if i + 1 < depth else b""
            objs[10 + i] = b"<< /Title (D%d) /Parent %d 0 R%s /Dest [3 0 R /XYZ 0 0 0] >>" % (
                i, 9 + i if i else 7, child)
    return write_pdf(objs)


def deep_struct_tree(rng):
    depth = rng.choice([1000, 20000])
    objs = one_page(b"/P <</MCID 0>> BDC " + TEXT + b"EMC\n", page_extra=b" /StructParents 0")
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 6 0 R /MarkInfo << /Marked true >> >>"
    objs[6] = b"<< /Type /StructTreeRoot /K [10 0 R] >>"
    for i in range(depth):
        kid = b"%d 0 R" % (11 + i) if i + 1 < depth else b"0"
        objs[10 + i] = b"<< /Type /StructElem /S /Div /P %d 0 R /Pg 3 0 R /K [%s] >>" % (9 + i if i else 6, kid)
    return write_pdf(objs)


def stray_array_opener(rng):
    """A "[" that no "]" closes, among the page's text objects: read as it stands, the array swallows
    every operator after it."""
    lines = [b"BT /F1 12 Tf 72 %d Td (Line %d) Tj ET\n" % (700 - 14 * k, k) for k in range(40)]
    for _ in range(rng.choice([1, 3])):
        lines.insert(rng.randrange(len(lines) + 1), rng.choice([b"[\n", b"[ 1 2\n", b"[[\n"]))
    return write_pdf(one_page(b"".join(lines)))


def many_operators(rng):
    """A page with a very large number of tiny text and path objects."""
    count = rng.choice([20000, 100000])
    parts = [b"BT /F1 1 Tf"]
    for i in range(count):
        parts.append(b"%d %d Td (%c) Tj" % (i % 7, (i * 3) % 11 - 5, 65 + i % 26))
    parts.append(b"ET")
    parts.extend(b"%d %d 1 1 re f" % (i % 600, i % 790) for i in range(count // 4))
    return write_pdf(one_page(b"\n".join(parts), b"/Font << /F1 5 0 R >>"))


def extreme_coordinates(rng):
    big = rng.choice(HUGE_NUMBERS)
    content = (b"BT /F1 12 Tf " + big + b" 0 0 " + big + b" " + big + b" " + big + b" Tm (x) Tj ET\n"
               b"BT /F1 " + big + b" Tf 72 700 Td (y) Tj ET\n" + big + b" 0 0 1 0 0 cm 0 0 " + big + b" 10 re f\n" + TEXT)
    annot = (b" /Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 " + big + b" " + big +
             b"] /A << /S /URI /URI (http://x) >> >>]")
    objs = one_page(content, page_extra=annot)
    objs[3] = objs[3].replace(b"/MediaBox [0 0 612 792]", b"/MediaBox [0 0 " + big + b" 792]")
    return write_pdf(objs)


def flate_bomb_content(rng):
    """A content stream of a few hundred KiB that inflates to hundreds of MiB of operators."""
    unit = rng.choice([b" ", b"0 0 m 1 1 l S\n", b"q Q ", TEXT])
    size = rng.choice([256, 768]) << 20
    data = zlib.compress(unit * (size // len(unit)), 9)
    objs = one_page()
    objs[4] = b"<< /Filter /FlateDecode /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
    return write_pdf(objs)


def deep_state_nesting(rng):
    depth = rng.choice([10000, 300000])
    opener, closer = rng.choice([(b"q ", b"Q "), (b"/P BMC ", b"EMC "), (b"/P <</MCID 0>> BDC ", b"EMC "),
                                 (b"BT ", b"ET ")])
    content = opener * depth + TEXT + closer * rng.choice([0, depth])
    return write_pdf(one_page(content))


def long_string(rng):
    length = rng.choice([100000, 1000000])
    content = b"BT /F1 1 Tf 0 700 Td (" + b"ab " * (length // 3) + b") Tj ET\n"
    return write_pdf(one_page(content))


def ruling_grid(rng):
    """Thousands of ruling lines and cells: table detection input at its worst."""
    lines = rng.choice([500, 3000])
    parts = [b"0.1 w"]
    for i in range(lines):
        y = 10 + (770 * i) / lines
        parts.append(b"10 %.3f m 600 %.3f l S" % (y, y))
        x = 10 + (590 * i) / lines
        parts.append(b"%.3f 10 m %.3f 780 l S" % (x, x))
    parts.append(b"BT /F1 2 Tf")
    for i in range(min(lines, 2000)):
        parts.append(b"1 0 0 1 %.3f %.3f Tm (%d) Tj" % (12 + (590 * (i % 50)) / 50, 12 + (770 * (i // 50)) / 40, i))
    parts.append(b"ET")
    return write_pdf(one_page(b"\n".join(parts)))


def many_pages(rng):
    """A page tree listing one page object a great many times."""
    count = rng.choice([20000, 100000])
    objs = one_page()
    objs[2] = b"<< /Type /Pages /Kids [" + b"3 0 R " * count + b"] /Count %d >>" % count
    return write_pdf(objs)


STRUCTURAL = [flate_bomb_content, deep_state_nesting, long_string, ruling_grid, many_pages, deep_array_in_dict, deep_array_in_content, deep_dict_in_content, form_chain, form_cycle,
              type3_recursion, cyclic_page_tree, huge_image, cyclic_outline, deep_struct_tree, many_operators,
              extreme_coordinates, stray_array_opener]


# ---- mutations of real files ----

OBJ_RE = re.compile(rb"(\d+)\s+(\d+)\s+obj\b(.*?)\bendobj", re.S)


def truncate(rng, data, others):
    return data[: rng.randrange(max(1, len(data)))]


def flip_bytes(rng, data, others):
    out = bytearray(data)
    if not out:
        return data
    for _ in range(rng.choice([1, 4, 32, 256])):
        out[rng.randrange(len(out))] ^= 1 << rng.randrange(8)
    return bytes(out)


def splice_objects(rng, data, others):
    """Replace bodies of some objects with bodies taken from another file, keeping the numbers."""
    donor = rng.choice(others)
    donor_bodies = [m.group(3) for m in OBJ_RE.finditer(donor)]
    targets = list(OBJ_RE.finditer(data))
    if not donor_bodies or not targets:
        return flip_bytes(rng, data, others)
    out = bytearray()
    last = 0
    chosen = set(rng.sample(range(len(targets)), min(len(targets), rng.choice([1, 3, 10]))))
    for index, match in enumerate(targets):
        if index in chosen:
            out += data[last:match.start(3)] + rng.choice(donor_bodies)
            last = match.end(3)
    out += data[last:]
    return bytes(out)


def huge_numbers(rng, data, others):
    """Set /Count, /Width, /Height, /Length, /N and /First to extreme values."""
    key = rng.choice([b"Count", b"Width", b"Height", b"Length", b"N", b"First", b"Size", b"BitsPerComponent"])
    pattern = re.compile(rb"/" + key + rb"\s+(-?\d+)")
    value = rng.choice(HUGE_NUMBERS)
    return pattern.sub(lambda m: b"/" + key + b" " + value, data)


def nest_arrays(rng, data, others):
    """Wrap an array of the file in many more brackets."""
    positions = [m.start() for m in re.finditer(rb"\[", data)]
    if not positions:
        return truncate(rng, data, others)
    at = rng.choice(positions)
    close = data.find(b"]", at)
    if close < 0:
        return truncate(rng, data, others)
    depth = rng.choice([500, 50000])
    return data[:at] + b"[" * depth + data[at:close + 1] + b"]" * depth + data[close + 1:]


def cyclic_references(rng, data, others):
    """Point /Parent, /Kids, /First, /Next or /P entries at random objects of the file."""
    numbers = [m.group(1) for m in OBJ_RE.finditer(data)]
    if not numbers:
        return flip_bytes(rng, data, others)
    key = rng.choice([b"Parent", b"First", b"Next", b"P", b"Pages", b"Contents"])
    pattern = re.compile(rb"/" + key + rb"\s+\d+\s+\d+\s+R")
    return pattern.sub(lambda m: b"/" + key + b" " + rng.choice(numbers) + b" 0 R", data)


MUTATIONS = [truncate, flip_bytes, splice_objects, huge_numbers, nest_arrays, cyclic_references]


def generate(bases, count, random_state):
    """bases: list of (name, bytes). Yields count (name, bytes) pairs, deterministic for a random state."""
    rng = random.Random(random_state)
    datas = [data for _, data in bases if data]
    for index in range(count):
        if not datas or rng.random() < 0.35:
            attack = rng.choice(STRUCTURAL)
            yield "%04d-%s.pdf" % (index, attack.__name__), attack(rng)
            continue
        base_index = rng.randrange(len(datas))
        base_name = [name for name, data in bases if data][base_index]
        mutation = rng.choice(MUTATIONS)
        data = datas[base_index]
        # Occasionally stack two mutations.
        data = mutation(rng, data, datas)
        if rng.random() < 0.2:
            data = rng.choice(MUTATIONS)(rng, data, datas) or data
        yield "%04d-%s-%s.pdf" % (index, mutation.__name__, base_name.replace("/", "_")), data
