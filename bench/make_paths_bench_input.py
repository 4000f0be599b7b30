#!/usr/bin/env python3
"""Writes map.pdf: one letter-size page with 50,000 painted paths (strokes, rules and filled
boxes, as in a map or a dense chart), for pdf_decode_bench. A fixed random state keeps the page
the same from run to run. Usage:
    python bench/make_paths_bench_input.py <out-folder> [paths=50000]
then: build/py/bench/pdf_decode_bench <out-folder> 5
"""
import pathlib
import random
import sys
import zlib


def main():
    out = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20261213)
    ops = ["0.3 w"]
    for index in range(count):
        x = rng.uniform(20, 580)
        y = rng.uniform(20, 760)
        kind = index % 3
        if kind == 0:
            ops.append(f"{x:.2f} {y:.2f} m {x + rng.uniform(-40, 40):.2f} {y + rng.uniform(-3, 3):.2f} l S")
        elif kind == 1:
            ops.append(f"{x:.2f} {y:.2f} {rng.uniform(3, 30):.2f} {rng.uniform(3, 30):.2f} re S")
        else:
            ops.append(f"{rng.random():.2f} g {x:.2f} {y:.2f} {rng.uniform(1, 12):.2f} {rng.uniform(1, 12):.2f} re f")
    content = zlib.compress("\n".join(ops).encode())
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    data = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        data += b"%010d 00000 n \n" % offset
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    (out / "map.pdf").write_bytes(bytes(data))


if __name__ == "__main__":
    main()
