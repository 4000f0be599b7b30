"""Inputs found by fuzzing (tests/fixtures/fuzz/): each opens and answers every query. Under the
sanitizers (make test-sanitize) these are the inputs that once read freed memory."""
from pathlib import Path

import pytest

import zirivar

FUZZ = Path(__file__).resolve().parents[1] / "fixtures" / "fuzz"

CASES = [
    # The information dictionary looked up in a trailer copy that no longer existed.
    ("info_title_of_a_temporary_trailer.pdf", "IntMetadata"),
]


@pytest.mark.parametrize("name,title", CASES, ids=[case[0] for case in CASES])
def test_fuzz_found_inputs_answer_every_query(name, title):
    doc = zirivar.Document.open(str(FUZZ / name))
    assert doc.title == title
    doc.text()
    doc.markdown()
    doc.to_json()
    doc.tables()
    doc.links()
    doc.images()
    assert doc.processability().health in ("ok", "degraded", "blocked")


def test_every_fuzz_fixture_has_a_case():
    assert sorted(p.name for p in FUZZ.iterdir()) == sorted(case[0] for case in CASES)
