"""to_json() builds its objects straight from the document's JSON text, written and read a batch
of elements at a time: they equal, in value, type and key order, what json.loads gives for the
same text."""
import gc
import json
import math
import zipfile
from pathlib import Path

import pytest

import zirivar
from conftest import zip_bytes

build = zirivar.Document._objects_from_json_for_testing
FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"


def assert_same(got, want, where="$"):
    assert type(got) is type(want), where
    if isinstance(want, dict):
        assert list(got) == list(want), where
        for key in want:
            assert_same(got[key], want[key], f"{where}.{key}")
    elif isinstance(want, list):
        assert len(got) == len(want), where
        for idx, (got_item, want_item) in enumerate(zip(got, want)):
            assert_same(got_item, want_item, f"{where}[{idx}]")
    elif isinstance(want, float):
        assert math.copysign(1.0, got) == math.copysign(1.0, want) and repr(got) == repr(want), where
    else:
        assert got == want, where


TEXTS = [
    '{"elements":[],"kivo_version":"0.1.0","pages":[],"source":{"encrypted":false,"title":null}}',
    '[0,1,-1,18446744073709551615,-9223372036854775808,9223372036854775807]',
    '[0.0,-0.0,1.0,0.05000000074505806,0.699999988079071,1e-08,5e-324,1.7976931348623157e+308,1E5,-2.5e-3]',
    '["", "plain", "quote \\" backslash \\\\ slash \\/", "\\b\\f\\n\\r\\t", "\\u0000\\u001f", "caf\\u00e9",'
    ' "\\ud83d\\ude00", "caf\u00e9 \u4e2d\u6587 \U0001f600", "\ufffd"]',
    '{"b":1,"a":{"c":[true,false,null,{}],"d":[]},"b2":{"b":2}}',
    '{"dup":1,"other":2,"dup":3}',
    " \n\t[ 1 , { \"spaced\" : [ ] } ]\r\n",
    '"top-level string"',
    "42",
    "[" * 500 + "]" * 500,
    '[[{"a":[[]]},{}],[[1]],{"b":{"c":{}}}]',
    '{"k\\u00e9y":1,"a\\"b":[-123456789012345678,123456789012345678,-0,-0.0,0.5e+2]}',
    '[{"page":1,"text":"x"},{"text":"x\\n","page":2}]',
]


@pytest.mark.parametrize("text", TEXTS, ids=range(len(TEXTS)))
def test_objects_equal_json_loads(text):
    assert_same(build(text), json.loads(text))


def test_equal_keys_share_one_str_as_in_json_loads():
    objects = build('[{"page":1,"text":"page"},{"page":2}]')
    assert objects[0].keys() == {"page", "text"}
    first_key, second_key = next(iter(objects[0])), next(iter(objects[1]))
    assert first_key is second_key
    assert objects[0]["text"] == "page"


@pytest.mark.parametrize("text", ["", "{", "[1,]", '{"a" 1}', "nul", "[1] 2", '"\\x"', "[01]", "[1.]",
                                  "[-]", "[1e]", "[.5]", '{"a":1,}', "[tru]", '["tab\there"]',
                                  '["\\u12"]', '{"a":1]', "[1}", '{1:2}'])
def test_a_text_that_is_not_json_raises_value_error(text):
    with pytest.raises(ValueError):
        json.loads(text)
    with pytest.raises(ValueError):
        build(text)


@pytest.mark.parametrize("fixture", ["tables/spanned_title.pdf", "tagged/report.pdf", "docx/reader_structure.docx"])
def test_document_tree_survives_json_round_trip(fixture):
    tree = zirivar.Document.open(str(FIXTURES / fixture)).to_json()
    assert tree["elements"]
    text = json.dumps(tree, ensure_ascii=False, separators=(",", ":"))
    assert_same(build(text), json.loads(text))
    assert_same(tree, json.loads(text))


def many_paragraphs_docx(count):
    """A DOCX of `count` paragraphs p0, p1, ...: several batches of elements."""
    w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
    body = "".join(f"<w:p><w:r><w:t>p{idx}</w:t></w:r></w:p>" for idx in range(count))
    parts = {
        "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
        'officedocument.wordprocessingml.document.main+xml"/></Types>',
        "_rels/.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="word/document.xml"/></Relationships>',
        "word/document.xml": f"<w:document {w}><w:body>{body}</w:body></w:document>",
    }
    return zip_bytes(parts, zipfile.ZIP_DEFLATED)


@pytest.mark.parametrize("collector_on", [True, False])
def test_elements_of_many_batches_keep_their_order(collector_on):
    count = 20000
    document = zirivar.Document.open_bytes(many_paragraphs_docx(count))
    (gc.enable if collector_on else gc.disable)()
    try:
        tree = document.to_json()
        assert gc.isenabled() == collector_on, "the collector is as it was"
    finally:
        gc.enable()
    elements = tree["elements"]
    assert [element["text"] for element in elements] == [f"p{idx}" for idx in range(count)]
    assert len({element["id"] for element in elements}) == count
    assert list(tree)[0] == "elements", "the elements keep their place among the keys"
    assert len(json.dumps(elements)) > 2 * 2**20, "more than one batch"
    assert_same(document.to_json(), tree)
