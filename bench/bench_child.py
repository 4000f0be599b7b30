#!/usr/bin/env python3
"""One tool over one document set, in its own process: CPU time (best of REPEAT) and peak resident
memory above the import of the tool's modules. Run by bench/run_all.py, with the library's
interpreter for zirivar and the peers' interpreter for the others:

    python bench/bench_child.py <tool> <repeat> <path> [path ...]

Prints one JSON line: cpu_s (the sum over the paths of each path's best), peak_mib, out_chars,
failures (how many paths the tool raised on), failed (those paths) and best_s (each path's best).
"""
import itertools
import json
import resource
import sys
import time


def kivo(query):
    import zirivar

    def run(path):
        doc = zirivar.Document.open(path)
        if query == "page1":
            return doc.page(1).text()  # the peers' way: no page count asked for
        if query == "open":
            return str(doc.page_count)
        if "+" in query:  # text, markdown and to_json in the order given, on one document
            answers = [getattr(doc, name)() for name in query.split("+")]
            return "".join(a if isinstance(a, str) else str(len(a)) for a in answers)
        result = getattr(doc, query)()
        # Serialising a structured answer here would add its own time and memory to the query's.
        return result if isinstance(result, str) else str(len(result))

    return run


def pymupdf_open():
    import pymupdf

    def run(path):
        with pymupdf.open(path) as doc:
            return str(len(doc))

    return run


def pymupdf(first_page_only):
    import pymupdf

    def run(path):
        with pymupdf.open(path) as doc:
            pages = [doc[0]] if first_page_only and len(doc) else doc
            return "".join(page.get_text() for page in pages)

    return run


def pymupdf4llm_markdown(path):
    import pymupdf4llm

    return pymupdf4llm.to_markdown(path, show_progress=False)


def pypdfium2_open():
    import pypdfium2

    def run(path):
        doc = pypdfium2.PdfDocument(path)
        try:
            return str(len(doc))
        finally:
            doc.close()

    return run


def pypdfium2(first_page_only):
    import pypdfium2

    def run(path):
        doc = pypdfium2.PdfDocument(path)
        try:
            count = 1 if first_page_only and len(doc) else len(doc)
            return "".join(doc[index].get_textpage().get_text_range() for index in range(count))
        finally:
            doc.close()

    return run


def pdfplumber_text(path):
    import pdfplumber

    with pdfplumber.open(path) as pdf:
        return "".join(page.extract_text() or "" for page in pdf.pages)


def pypdf_text(path):
    import pypdf

    return "".join(page.extract_text() or "" for page in pypdf.PdfReader(path).pages)


def python_docx(path):
    import docx

    return "\n".join(paragraph.text for paragraph in docx.Document(path).paragraphs)


def mammoth_text(path):
    import mammoth

    with open(path, "rb") as handle:
        return mammoth.extract_raw_text(handle).value


def openpyxl_cells(path):
    import openpyxl

    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    try:
        return "".join(str(value) for sheet in book.worksheets
                       for row in sheet.iter_rows(values_only=True) for value in row
                       if value is not None)
    finally:
        book.close()


def pandas_cells(path):
    import pandas

    frames = pandas.read_excel(path, sheet_name=None, header=None)
    return "".join(frame.to_csv() for frame in frames.values())


def beautifulsoup_text(path):
    from bs4 import BeautifulSoup

    with open(path, "rb") as handle:
        return BeautifulSoup(handle.read(), "html.parser").get_text()


def html2text_markdown(path):
    import html2text

    with open(path, encoding="utf-8", errors="replace") as handle:
        return html2text.html2text(handle.read())


def tools():
    return {
        "kivo text": lambda: kivo("text"),
        "kivo markdown": lambda: kivo("markdown"),
        "kivo to_json": lambda: kivo("to_json"),
        "kivo links": lambda: kivo("links"),
        "kivo images": lambda: kivo("images"),
        "kivo tables": lambda: kivo("tables"),
        "kivo page 1": lambda: kivo("page1"),
        "kivo open": lambda: kivo("open"),
        **{f"kivo {'+'.join(order)}": (lambda order=order: kivo("+".join(order)))
           for order in itertools.permutations(("text", "markdown", "to_json"))},
        "PyMuPDF text": lambda: pymupdf(False),
        "PyMuPDF page 1": lambda: pymupdf(True),
        "PyMuPDF open": pymupdf_open,
        "pymupdf4llm": lambda: pymupdf4llm_markdown,
        "pypdfium2 text": lambda: pypdfium2(False),
        "pypdfium2 page 1": lambda: pypdfium2(True),
        "pypdfium2 open": pypdfium2_open,
        "pdfplumber": lambda: pdfplumber_text,
        "pypdf": lambda: pypdf_text,
        "python-docx": lambda: python_docx,
        "mammoth": lambda: mammoth_text,
        "openpyxl": lambda: openpyxl_cells,
        "pandas": lambda: pandas_cells,
        "BeautifulSoup": lambda: beautifulsoup_text,
        "html2text": lambda: html2text_markdown,
    }


def peak_rss_kib() -> int:
    """The process's peak resident memory. VmHWM belongs to this program alone; ru_maxrss would
    start from the size of the parent process at the fork, hiding peaks below it."""
    try:
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss


def main():
    tool, repeat, paths = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    run = tools()[tool]()
    import_rss = peak_rss_kib()
    total, chars, failed, best_s = 0.0, 0, [], {}
    for path in paths:
        best = None
        for _ in range(repeat):
            start = time.process_time()
            try:
                out = run(path)
            except Exception:  # a tool that cannot read a file: counted, not timed
                failed.append(path)
                best = None
                break
            elapsed = time.process_time() - start
            best = elapsed if best is None else min(best, elapsed)
        if best is not None:
            total += best
            best_s[path] = best
            chars += len(out)
    peak = peak_rss_kib()
    print(json.dumps({"cpu_s": total, "peak_mib": max(0, peak - import_rss) / 1024,
                      "out_chars": chars, "failures": len(failed), "failed": failed,
                      "best_s": best_s}))


if __name__ == "__main__":
    main()
