#pragma once
// Help texts of the module's classes and members. A member docstring that begins with a signature
// line is stored as the line, "--", an empty line and the text, so the interpreter exposes the
// signature through __text_signature__.

namespace zirivar::docs {

inline constexpr const char* kDocumentClass =
    "An opened document \xE2\x80\x94 the primary entry point of the library.\n"
    "\n"
    "Obtain an instance with :meth:`Document.open` (from a filesystem path)\n"
    "or :meth:`Document.open_bytes` (from raw bytes). Once opened, the\n"
    "document exposes its text, markdown, per-page content, images, links,\n"
    "tables, search, outline, JSON tree, and a processability health report.\n"
    "\n"
    "Example:\n"
    "    >>> doc = zirivar.Document.open(\"report.pdf\")\n"
    "    >>> doc.format, doc.page_count\n"
    "    ('PDF', 12)\n"
    "    >>> hit = doc.search(\"executive summary\")[0]\n"
    "    >>> hit[\"page\"], hit[\"snippet\"]\n"
    "    (1, 'Executive summary: ...')";

inline constexpr const char* kPageClass =
    "A single page inside a :class:`Document`.\n"
    "\n"
    "Pages are 1-indexed. Obtain them via :meth:`Document.pages` (all pages)\n"
    "or :meth:`Document.page` (a specific page number).\n"
    "\n"
    "Example:\n"
    "    >>> page = doc.page(1)\n"
    "    >>> page.number\n"
    "    1\n"
    "    >>> page.text()[:40]\n"
    "    'Quarterly revenue report \xE2\x80\x94 2024 Q4 ...'";

inline constexpr const char* kProcessabilityClass =
    "Health report for an opened :class:`Document`.\n"
    "\n"
    "A ``Processability`` instance tells you \xE2\x80\x94 before the rest of your\n"
    "pipeline starts spending money \xE2\x80\x94 whether the document actually carries\n"
    "native, extractable text, and how cleanly Kivo can process it. It\n"
    "distinguishes *blockers* (issues that stop processing outright \xE2\x80\x94 most\n"
    "commonly ``EmptyContent`` on scanned PDFs that need OCR upstream, plus\n"
    "``Encrypted`` and ``DecodeFailed``) from *degradations* (issues that\n"
    "still allow processing but reduce fidelity, like heuristic page\n"
    "boundaries or partial style resolution).\n"
    "\n"
    "Example:\n"
    "    >>> report = doc.processability()\n"
    "    >>> report.health\n"
    "    'degraded'\n"
    "    >>> report.is_processable\n"
    "    True\n"
    "    >>> [issue[\"kind\"] for issue in report.degradations]\n"
    "    ['HeuristicStructure', 'PartialExtraction']";

}  // namespace zirivar::docs
