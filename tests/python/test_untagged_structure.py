"""Paragraphs, headings and lists found on untagged PDF pages by the default layout analyser and
detectors. The fixture is drawn by tests/fixtures/make_structure_fixtures.py: a 20 pt bold title,
14 pt bold numbered headings, 10 pt body lines, a bulleted and a numbered list, on two pages."""

from pathlib import Path

import pytest

import zirivar

REPORT = Path(__file__).resolve().parents[1] / "fixtures" / "structure" / "untagged_report.pdf"


@pytest.fixture(scope="module")
def report():
    return zirivar.Document.open(str(REPORT))


def test_outline_levels_come_from_font_sizes(report):
    outline = [(entry["level"], entry["text"], entry["page"]) for entry in report.outline()]
    # Levels are numbered per page from its largest heading size: on page 2 the 14 pt heading is
    # the largest, so it is level 1 there.
    assert outline == [
        (1, "Field Survey Report", 1),
        (2, "1 Introduction", 1),
        (2, "2 Methods", 1),
        (1, "3 Results", 2),
    ]


def test_json_tree_has_headings_paragraphs_and_grouped_lists(report):
    elements = report.to_json()["elements"]
    kinds = [element["type"] for element in elements]
    assert kinds[0] == "heading" and elements[0]["source"] == "heuristic:HeadingDetector"
    assert elements[0]["confidence"] == pytest.approx(0.8)

    lists = [element for element in elements if element["type"] == "list"]
    assert [(lst["ordered"], [item["text"] for item in lst["children"]]) for lst in lists] == [
        (False, ["\u2022 Hedges were counted", "\u2022 Ditches were measured", "\u2022 Fields were mapped"]),
        (True, ["1. Collect the samples", "2. Weigh each sample", "3. Record the results"]),
    ]
    for lst in lists:
        assert lst["source"] == "heuristic:ListDetector"
        assert {item["type"] for item in lst["children"]} == {"list_item"}

    # Each list sits in its section of the text: the bullets under "1 Introduction", the numbered
    # list under "2 Methods", each with body text before it.
    order = [(element["type"], element.get("text", "")) for element in elements]
    intro = order.index(("heading", "1 Introduction"))
    methods = order.index(("heading", "2 Methods"))
    bullets, numbered = (elements.index(lst) for lst in lists)
    assert intro < bullets < methods < numbered
    assert kinds[intro + 1] == "paragraph" and kinds[methods + 1] == "paragraph"

    # Body lines stay paragraphs and keep their text; no body line became a heading or list item.
    body = [element["text"] for element in elements if element["type"] == "paragraph"]
    assert body[0].startswith("The survey covered the northern valley")
    assert not any(text.startswith(("1 ", "2 ", "3 ", "\u2022")) for text in body)
    headings = [element for element in elements if element["type"] == "heading"]
    assert [heading["page"] for heading in headings] == [0, 0, 0, 1]


def test_processability_reports_the_heuristic_pages(report):
    status = report.processability()
    assert status.is_processable
    assert status.degradations == [{"kind": "HeuristicStructure", "pages": 2}]
    assert status.blockers == []
