"""Quickstart: open the bundled sample report and look at what the library extracts from it."""

from pathlib import Path

import zirivar

SAMPLE = Path(__file__).with_name("sample_report.pdf")

doc = zirivar.Document.open(str(SAMPLE))
print(f"zirivar {zirivar.__version__}: {doc!r}")

report = doc.processability()
print(f"health: {report.health} ({report.pages_with_content}/{report.pages_total} pages with text)")

print("\n--- page 1, plain text ---")
print(doc.page(1).text())
print("\n--- page 1, Markdown ---")
print(doc.page(1).markdown())

print("\n--- links ---")
for link in doc.links():
    print(f"p{link['page']}: {link['text']!r} -> {link['url']}")

print("\n--- tables ---")
for table in doc.tables():
    print(f"p{table['first_page']}-{table['last_page']}: {table['rows']}x{table['cols']}")

print("\n--- outline ---")
for entry in doc.outline():
    print(f"{'  ' * (entry['level'] - 1)}{entry['text']} (p{entry['page']})")

print("\n--- search 'revenue' ---")
for hit in doc.search("revenue"):
    print(f"p{hit['page']} line {hit['line']} col {hit['col_start']}: {hit['snippet']}")
