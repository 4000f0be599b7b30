"""A typed pipeline step over zirivar; `mypy --strict examples/typed_usage.py` accepts it."""

import sys

import zirivar


def index_document(path: str) -> list[tuple[int, str]]:
    """Pages worth indexing, as (page number, text), or [] when the document is not reliable."""
    doc = zirivar.Document.open(path)
    report: zirivar.Processability = doc.processability()
    if not report.is_processable:
        return []
    chunks: list[zirivar.Chunk] = doc.chunks_by_page()
    return [(chunk["page"], chunk["text"]) for chunk in chunks]


def first_link_box(doc: zirivar.Document) -> tuple[float, float] | None:
    links = doc.links()
    if not links:
        return None
    box: zirivar.BBox = links[0]["bbox"]
    return box["x"], box["y"]


if __name__ == "__main__":
    for page, text in index_document(sys.argv[1]):
        print(page, len(text))
