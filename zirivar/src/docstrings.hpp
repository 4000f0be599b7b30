/*
 * Holds the help texts as compile-time C strings. document.cpp places them in its method table,
 * its getter table and its class slot, while the kPage and kProcessability constants serve the
 * Page and Processability classes. Texts for callable methods carry the signature line; texts for
 * properties and classes start directly with prose. Instance methods name $self, which inspect
 * drops once the method is bound, while the static open and open_bytes leave it out. Where a
 * literal contains a \x escape, the literal ends right after it, so the text that follows cannot
 * be read as more hex digits.
 */
#pragma once
// Help texts of the module's classes and members. A member docstring that begins with a signature
// line is stored as the line, "--", an empty line and the text, so the interpreter exposes the
// signature through __text_signature__ and inspect.signature works.

namespace zirivar::docs {

// Installed as the Py_tp_doc slot of zirivar.Document. It is split after its escape for the reason
// given in the overview.
inline constexpr const char* kDocumentClass =
    "An opened document \xE2\x80\x94"
    " the primary entry point of the library.\n"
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

// Has no $self because open is registered with METH_STATIC. The path goes through path_arg, and a
// failed open Result is raised as KivoError by to_py_err.
inline constexpr const char* kDocumentOpen =
    "open(path)\n"
    "--\n"
    "\n"
    "Open a document from a filesystem path.\n"
    "\n"
    "Args:\n"
    "    path: Absolute or relative path to the document.\n"
    "\n"
    "Returns:\n"
    "    A fully loaded :class:`Document` ready for extraction.\n"
    "\n"
    "Raises:\n"
    "    KivoError: If the file cannot be read, the format is\n"
    "        unsupported, the document is encrypted, or decoding fails.";

// The hint is lowercased with ascii_lower before lookup, so "PDF" and "pdf" match alike, and an
// unmatched hint raises KivoError that names known_names(). Leaving out format and passing None
// take the same path, because format defaults to Py_None.
inline constexpr const char* kDocumentOpenBytes =
    "open_bytes(data, format=None)\n"
    "--\n"
    "\n"
    "Open a document from raw bytes already held in memory.\n"
    "\n"
    "Useful when the document arrives over HTTP or from a database blob.\n"
    "\n"
    "Args:\n"
    "    data: The raw bytes of the document.\n"
    "    format: Optional format hint \xE2\x80\x94"
    " one of ``\"pdf\"``, ``\"docx\"``,\n"
    "        ``\"docm\"``, ``\"xlsx\"``, ``\"xls\"``, ``\"html\"`` or ``\"htm\"``.\n"
    "        When ``None``, the format is inferred from magic bytes.\n"
    "\n"
    "Returns:\n"
    "    A fully loaded :class:`Document`.\n"
    "\n"
    "Raises:\n"
    "    KivoError: If the hint is unknown, the format is unsupported,\n"
    "        or decoding fails.";

// A getter text, so it has no signature line. The value is to_string of the document's format,
// converted to str.
inline constexpr const char* kDocumentFormat =
    "Document format as an uppercase label.\n"
    "\n"
    "Returns:\n"
    "    One of ``\"PDF\"``, ``\"DOCX\"``, ``\"XLSX\"`` or ``\"HTML\"``.";

// Backed by a uint32_t count, so the value can never be negative.
inline constexpr const char* kDocumentPageCount =
    "Total number of pages in the document.\n"
    "\n"
    "Returns:\n"
    "    Page count, greater than or equal to zero.";

// Agrees with is_processable in document.cpp, which returns False only when encrypted is set and
// text_extraction_allowed is not. For example, an encrypted file that allows extraction gives
// True.
inline constexpr const char* kDocumentIsProcessable =
    "Whether the document opened with text extraction allowed.\n"
    "\n"
    "Opening already refuses an encrypted document that forbids copying\n"
    "text, so this is ``True`` for every open document, blank or unreadable\n"
    "ones included; it does not read the content. For whether there is\n"
    "content to extract, use ``processability().is_processable``.\n"
    "\n"
    "Returns:\n"
    "    ``False`` only for an encrypted document that does not allow text\n"
    "    extraction.";

// Backed by the inner title(), whose optional result becomes a str or None through
// py_optional_str.
inline constexpr const char* kDocumentTitle =
    "Document title from the underlying metadata, when provided.\n"
    "\n"
    "Returns:\n"
    "    The title as a string, or ``None`` if the format does not carry\n"
    "    one or the field is empty.";

// Read from the facts' file_size with the interpreter lock held, because no decoding is needed.
inline constexpr const char* kDocumentFileSize =
    "Size of the source document in bytes.\n"
    "\n"
    "Returns:\n"
    "    File size, greater than or equal to zero.";

// Read straight from facts.encrypted, and repr prints the same flag as true or false.
inline constexpr const char* kDocumentEncrypted =
    "Whether the document is encrypted.\n"
    "\n"
    "Returns:\n"
    "    ``True`` when the source file is password-protected.";

// The query runs with the interpreter lock released, and each Warning then becomes a str through
// to_string.
inline constexpr const char* kDocumentWarnings =
    "warnings($self)\n"
    "--\n"
    "\n"
    "Diagnostic warnings emitted during decoding and structure analysis.\n"
    "\n"
    "Decodes the document when no query has yet, so the answer does not depend on\n"
    "which queries ran before. Pages that text() or markdown() could not (fully)\n"
    "read are reported here too.\n"
    "\n"
    "Returns:\n"
    "    A list of human-readable strings. Empty for a clean document.";

// page_object builds one handle for each index from 0 to page_count minus 1.
inline constexpr const char* kDocumentPages =
    "pages($self)\n"
    "--\n"
    "\n"
    "All pages in document order.\n"
    "\n"
    "Returns:\n"
    "    A list of :class:`Page` handles, one per page.";

// A number that page_number_arg rejects, or that has_page refuses, gives None. Otherwise page N
// wraps index N minus 1.
inline constexpr const char* kDocumentPage =
    "page($self, number)\n"
    "--\n"
    "\n"
    "Fetch a specific page by its 1-based number.\n"
    "\n"
    "Args:\n"
    "    number: 1-based page index.\n"
    "\n"
    "Returns:\n"
    "    The :class:`Page` handle, or ``None`` if ``number`` is out of\n"
    "    range.";

// Built in one Document::text call without the lock, then converted to a single str.
inline constexpr const char* kDocumentText =
    "text($self)\n"
    "--\n"
    "\n"
    "Concatenated plain text of every page.\n"
    "\n"
    "Returns:\n"
    "    The whole document as a single UTF-8 string.";

// Works like text, but is served by Document::markdown.
inline constexpr const char* kDocumentMarkdown =
    "markdown($self)\n"
    "--\n"
    "\n"
    "Concatenated markdown rendering of every page.\n"
    "\n"
    "Returns:\n"
    "    The whole document as GitHub-flavoured markdown.";

// The keys come from the cached page map as stored, because text_by_page_dict adds no offset,
// unlike image_dict.
inline constexpr const char* kDocumentTextByPage =
    "text_by_page($self)\n"
    "--\n"
    "\n"
    "Per-page plain text, keyed by 1-based page number.\n"
    "\n"
    "Returns:\n"
    "    A ``dict[int, str]`` mapping each page number to its text.";

// Uses the same dict builder as text_by_page, fed from the cached markdown map.
inline constexpr const char* kDocumentMarkdownByPage =
    "markdown_by_page($self)\n"
    "--\n"
    "\n"
    "Per-page markdown, keyed by 1-based page number.\n"
    "\n"
    "Returns:\n"
    "    A ``dict[int, str]`` mapping each page number to its markdown.";

// The keys match image_dict, where page is the stored index plus one and format indexes a fixed
// table of names.
inline constexpr const char* kDocumentImages =
    "images($self)\n"
    "--\n"
    "\n"
    "All raster images found in the document.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts carrying ``page``, ``format``, ``alt_text``,\n"
    "    ``bbox``, ``data`` (``bytes``) and ``size`` (``int``).";

// Served by its own Document::image_count call, so no image dicts or bytes objects are created.
inline constexpr const char* kDocumentImageCount =
    "image_count($self)\n"
    "--\n"
    "\n"
    "Total number of images in the document.\n"
    "\n"
    "Returns:\n"
    "    Same as ``len(doc.images())``, without materialising the list.";

// The keys match link_dict, and bbox is a nested dict with x, y, width and height.
inline constexpr const char* kDocumentLinks =
    "links($self)\n"
    "--\n"
    "\n"
    "All hyperlinks in the document.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts with keys ``text``, ``url``, ``page`` and\n"
    "    ``bbox``.";

// Served by Document::link_count, which is a separate call from links().
inline constexpr const char* kDocumentLinkCount =
    "link_count($self)\n"
    "--\n"
    "\n"
    "Total number of hyperlinks in the document.\n"
    "\n"
    "Returns:\n"
    "    Same as ``len(doc.links())``, without materialising the list.";

// The keys match table_dict. There, is_cross_page means last_page is greater than first_page, and
// cells is a list of dicts with row, col, rowspan, colspan and text.
inline constexpr const char* kDocumentTables =
    "tables($self)\n"
    "--\n"
    "\n"
    "All reconstructed tables, including cross-page tables.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts carrying ``rows``, ``cols``, ``first_page``,\n"
    "    ``last_page``, ``is_cross_page``, ``bbox`` and ``cells``.";

// Served by Document::table_count, so no table or cell dicts are built.
inline constexpr const char* kDocumentTableCount =
    "table_count($self)\n"
    "--\n"
    "\n"
    "Total number of tables in the document.\n"
    "\n"
    "Returns:\n"
    "    Same as ``len(doc.tables())``, without materialising the list.";

// search_hits_list builds the hits, and consecutive hits from the same line share one snippet str.
inline constexpr const char* kDocumentSearch =
    "search($self, query)\n"
    "--\n"
    "\n"
    "Search for a literal substring across the full document.\n"
    "\n"
    "The match is case-insensitive and substring-based.\n"
    "\n"
    "Args:\n"
    "    query: The text to look for. An empty string returns no hits.\n"
    "\n"
    "Returns:\n"
    "    A list of hit dicts with keys ``page``, ``line``, ``col_start``,\n"
    "    ``match`` and ``snippet``.";

// The keys match chunk_dict, and the list is filled from Document::chunks_by_page.
inline constexpr const char* kDocumentChunksByPage =
    "chunks_by_page($self)\n"
    "--\n"
    "\n"
    "One text chunk per page, suitable for RAG-style indexing.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts with keys ``page``, ``text`` and ``char_count``.";

// A failed outline Result is raised as KivoError before any list is built, and each entry's dict
// is set in the key order shown.
inline constexpr const char* kDocumentOutline =
    "outline($self)\n"
    "--\n"
    "\n"
    "Hierarchical outline (table of contents) of the document.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts with keys ``level`` (1-based heading depth),\n"
    "    ``text``, ``page`` and ``bbox``.\n"
    "\n"
    "Raises:\n"
    "    KivoError: If the outline cannot be computed.";

// to_json parses the library's JSON text into Python objects a batch of elements at a time, then
// sets the elements list into the top-level dict.
inline constexpr const char* kDocumentToJson =
    "to_json($self)\n"
    "--\n"
    "\n"
    "Full document tree serialised into a JSON-compatible Python object.\n"
    "\n"
    "The result is a ``dict`` / ``list`` / scalar structure produced via\n"
    ":func:`json.loads`, so it is safe to re-serialise with\n"
    ":func:`json.dumps`.\n"
    "\n"
    "Returns:\n"
    "    A JSON-compatible Python object (typically a dict).\n"
    "\n"
    "Raises:\n"
    "    KivoError: If serialisation fails.";

// The report is computed without the interpreter lock and wrapped in the class returned by
// processability_class.
inline constexpr const char* kDocumentProcessability =
    "processability($self)\n"
    "--\n"
    "\n"
    "Compute a health report for the document.\n"
    "\n"
    "Call this before paying for downstream work to know whether\n"
    "extraction is reliable, degraded, or outright blocked.\n"
    "\n"
    "Returns:\n"
    "    A :class:`Processability` instance describing blockers and\n"
    "    degradations.";

// The class text for Page, whose handles page_object makes from a document and a 0-based index. It
// is split after its escape like kDocumentClass.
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
    "    'Quarterly revenue report \xE2\x80\x94"
    " 2024 Q4 ...'";

// A getter text. Document.page passes number minus 1 to page_object, so page 1 wraps index 0.
inline constexpr const char* kPageNumber =
    "1-based page number within the parent document.\n"
    "\n"
    "Returns:\n"
    "    An integer greater than or equal to 1.";

// The keys match dimensions_dict, which reads the effective width and height and the rotation.
inline constexpr const char* kPageDimensions =
    "Effective physical dimensions of the page, when available.\n"
    "\n"
    "PDF pages expose physical geometry; HTML and XLSX do not.\n"
    "\n"
    "Returns:\n"
    "    A dict with keys ``width_pt`` (float), ``height_pt`` (float) and\n"
    "    ``rotation`` (int, degrees) \xE2\x80\x94"
    " or ``None`` if the format carries\n"
    "    no page geometry.";

// A method text with $self, because text is called on a Page handle rather than read as a
// property.
inline constexpr const char* kPageText =
    "text($self)\n"
    "--\n"
    "\n"
    "Plain-text rendering of the page.\n"
    "\n"
    "Returns:\n"
    "    The page's text as a UTF-8 string, potentially empty for blank\n"
    "    pages or image-only pages without OCR.";

// Follows the same signature convention as kPageText, for the page's markdown rendering.
inline constexpr const char* kPageMarkdown =
    "markdown($self)\n"
    "--\n"
    "\n"
    "Markdown rendering of the page with headings and list structure.\n"
    "\n"
    "Returns:\n"
    "    The page's content as GitHub-flavoured markdown.";

// Lists the same keys as kDocumentImages, because both describe dicts of the image_dict shape.
inline constexpr const char* kPageImages =
    "images($self)\n"
    "--\n"
    "\n"
    "All raster images that live on this page.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts carrying ``page``, ``format``, ``alt_text``,\n"
    "    ``bbox``, ``data`` (``bytes``) and ``size`` (``int``).";

// Counts without building the per-image bytes objects that images() creates.
inline constexpr const char* kPageImageCount =
    "image_count($self)\n"
    "--\n"
    "\n"
    "Number of images on this page.\n"
    "\n"
    "Returns:\n"
    "    Same as ``len(page.images())``, without materialising the list.";

// Lists the same keys as kDocumentLinks, which is the link_dict shape.
inline constexpr const char* kPageLinks =
    "links($self)\n"
    "--\n"
    "\n"
    "Hyperlinks anchored on this page.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts with keys ``text``, ``url``, ``page`` and\n"
    "    ``bbox``.";

// Counts without building link dicts and their nested bbox dicts.
inline constexpr const char* kPageLinkCount =
    "link_count($self)\n"
    "--\n"
    "\n"
    "Number of hyperlinks on this page.\n"
    "\n"
    "Returns:\n"
    "    Same as ``len(page.links())``, without materialising the list.";

// Lists the same table_dict keys as kDocumentTables. It is split after its escape like
// kDocumentClass.
inline constexpr const char* kPageTables =
    "tables($self)\n"
    "--\n"
    "\n"
    "Reconstructed tables whose first page is this one.\n"
    "\n"
    "Cross-page tables are anchored on their first page \xE2\x80\x94"
    " check the\n"
    "``is_cross_page`` key to detect them.\n"
    "\n"
    "Returns:\n"
    "    A list of dicts carrying ``rows``, ``cols``, ``first_page``,\n"
    "    ``last_page``, ``is_cross_page``, ``bbox`` and ``cells``.";

// Counts the same tables that tables() lists, without building the cell dicts.
inline constexpr const char* kPageTableCount =
    "table_count($self)\n"
    "--\n"
    "\n"
    "Number of tables anchored on this page.\n"
    "\n"
    "Returns:\n"
    "    Same as ``len(page.tables())``, without materialising the list.";

// Uses the same hit dict keys as kDocumentSearch, which come from search_hit_dict.
inline constexpr const char* kPageSearch =
    "search($self, query)\n"
    "--\n"
    "\n"
    "Search for a literal substring inside this page's text.\n"
    "\n"
    "The match is case-insensitive and substring-based.\n"
    "\n"
    "Args:\n"
    "    query: The text to look for. An empty string returns no hits.\n"
    "\n"
    "Returns:\n"
    "    A list of hit dicts with keys ``page``, ``line``, ``col_start``,\n"
    "    ``match`` and ``snippet``.";

// The keys match chunk_dict, and the text is split after its escape like kDocumentClass.
inline constexpr const char* kPageChunk =
    "chunk($self)\n"
    "--\n"
    "\n"
    "The text chunk produced by the default chunker for this page.\n"
    "\n"
    "Returns:\n"
    "    A dict with ``page``, ``text`` and ``char_count`` \xE2\x80\x94"
    " or ``None``\n"
    "    when the page is empty.";

// The class text for Processability. It has several escapes, and each one ends its literal.
inline constexpr const char* kProcessabilityClass =
    "Health report for an opened :class:`Document`.\n"
    "\n"
    "A ``Processability`` instance tells you \xE2\x80\x94"
    " before the rest of your\n"
    "pipeline starts spending money \xE2\x80\x94"
    " whether the document actually carries\n"
    "native, extractable text, and how cleanly Kivo can process it. It\n"
    "distinguishes *blockers* (issues that stop processing outright \xE2\x80\x94"
    " most\n"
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

// A property text, so it has no signature line, unlike the is_ok, is_degraded and is_blocked
// methods below.
inline constexpr const char* kProcessabilityHealth =
    "The overall health verdict for the document.\n"
    "\n"
    "Returns:\n"
    "    One of ``\"ok\"``, ``\"degraded\"`` or ``\"blocked\"``.";

// Stated in terms of health, whereas Document.is_processable looks only at the encryption flags.
inline constexpr const char* kProcessabilityIsProcessable =
    "Whether the document can be processed at all.\n"
    "\n"
    "Returns:\n"
    "    ``False`` only when the health is ``\"blocked\"``.";

// A property text with no signature line.
inline constexpr const char* kProcessabilityPagesTotal =
    "Total number of pages detected in the document.\n"
    "\n"
    "Returns:\n"
    "    Page count, greater than or equal to zero.";

// A property text whose stated bound ties it to pages_total.
inline constexpr const char* kProcessabilityPagesWithContent =
    "Number of pages that carry non-empty text after extraction.\n"
    "\n"
    "Returns:\n"
    "    Page count, bounded above by :attr:`pages_total`.";

// A property text for the count of loading warnings.
inline constexpr const char* kProcessabilityWarningCount =
    "Total number of decode and structure warnings emitted while loading.\n"
    "\n"
    "Returns:\n"
    "    Warning count. ``0`` for a clean document.";

// Dicts of this shape come from health_issue_dict: kind, plus basis, pages or count for the issue
// kinds it matches.
inline constexpr const char* kProcessabilityBlockers =
    "Issues that prevent processing outright.\n"
    "\n"
    "Returns:\n"
    "    A list of ``{\"kind\": str, ...}`` dicts. Empty when the document\n"
    "    is processable.";

// Follows the same dict shape as kProcessabilityBlockers, so a degradation can also carry basis,
// pages or count beside kind.
inline constexpr const char* kProcessabilityDegradations =
    "Issues that allow processing but reduce extraction fidelity.\n"
    "\n"
    "Returns:\n"
    "    A list of ``{\"kind\": str, ...}`` dicts describing each\n"
    "    degradation (heuristic pagination, partial extraction, unresolved\n"
    "    styles, and similar).";

// A method text with $self, because is_ok is called, while health is a property.
inline constexpr const char* kProcessabilityIsOk =
    "is_ok($self)\n"
    "--\n"
    "\n"
    "Whether the document is fully processable with no degradations.\n"
    "\n"
    "Returns:\n"
    "    ``True`` when :attr:`health` is ``\"ok\"``.";

// Follows the same convention as kProcessabilityIsOk, for the degraded verdict.
inline constexpr const char* kProcessabilityIsDegraded =
    "is_degraded($self)\n"
    "--\n"
    "\n"
    "Whether the document is processable but has at least one degradation.\n"
    "\n"
    "Returns:\n"
    "    ``True`` when :attr:`health` is ``\"degraded\"``.";

// Follows the same convention as kProcessabilityIsOk, for the blocked verdict.
inline constexpr const char* kProcessabilityIsBlocked =
    "is_blocked($self)\n"
    "--\n"
    "\n"
    "Whether the document cannot be processed.\n"
    "\n"
    "Returns:\n"
    "    ``True`` when :attr:`health` is ``\"blocked\"``.";

}  // namespace zirivar::docs
