/*
 * Checks the JSON tree that render builds by comparing dump() text against expected strings, so
 * key order, widened floats, nulls and omitted keys are all pinned byte for byte. Cases cover each
 * node kind's keys, per-page pre-order ids, tables with spanning and outlying cells, the
 * document's source, pages and warnings, equal trees on repeated calls, and the StructureResult
 * overload. Nodes come from the model::testing builders, whose defaults show in the expected text
 * as a zero box on page 0.
 */
#include "output/json/render.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "model/metadata.hpp"
#include "model/test_nodes.hpp"
#include "model/warning.hpp"
#include "output/json/nodes.hpp"
#include "output/md_tree.hpp"
#include "output/text_tree.hpp"
#include "structure/engine/structure_engine.hpp"

namespace kivo::output::json {
namespace {

namespace nk = model::node_kind;
using model::DocumentNode;
using nlohmann::json;

using model::testing::cell;
using model::testing::node;
using model::testing::para;
using model::testing::span;
using model::testing::table_row;

// Marks a node as found by `detector`; the expected text shows this as
// "source":"heuristic:<detector>", with the same value under "confidence".
DocumentNode heuristic(DocumentNode base, std::string detector, float confidence) {
  base.source = model::StructureSource::heuristic(std::move(detector), confidence);
  base.confidence = confidence;
  return base;
}

// The elements of a document whose root holds `elements`, written as text.
std::string elements_text(std::vector<DocumentNode> elements) {
  // Default metadata and no warnings, so only the elements array, dumped with sorted keys, is
  // compared.
  const json document =
      render(model::DocumentMetadata{}, node(nk::Document{}, std::move(elements)), {});
  return document["elements"].dump();
}

// One table-driven case: a name for failure messages, the root's children and the expected text.
struct Case {
  const char* name;
  std::vector<DocumentNode> elements;
  const char* want;  // the "elements" array, as text
};

// Each kind writes its own keys (level, ordered, format and alt_text, language, footnote_id, row
// and col), and ids run in pre-order, so the section's heading takes e-0-1 before the list's
// e-0-2. An aligned line pads each span to its column: "Name" at 0, then "Value  " at 10, gives
// "Name", six spaces and "Value", without the trailing spaces. A span whose column is already
// passed, like X at 3, is appended directly. "spans" appears only in the case with a bold span.
TEST(JsonNodesTest, WritesEachNodeKind) {
  DocumentNode hello = para("Hello");
  // The 32-bit box values are widened exactly, so 0.1f is expected as 0.10000000149011612 rather
  // than 0.1.
  hello.bbox = model::BoundingBox{0.1f, 0.2f, 0.5f, 0.05f};
  DocumentNode rounded_box = para("r");
  // Rounded to four decimals in 32 bits: 0.12345f becomes 0.1235f, which widens to
  // 0.12349999696016312.
  rounded_box.bbox = model::BoundingBox{0.12345f, 0.0f, 1.0f, 0.0f};
  DocumentNode near_one = para("n");
  // 0.996 rounds to 1.0, and the expected text then has no "confidence" key at all, as for a plain
  // paragraph.
  near_one.confidence = 0.996f;
  DocumentNode not_a_number = para("nan");
  // A NaN confidence is not dropped but written as null.
  not_a_number.confidence = std::numeric_limits<float>::quiet_NaN();
  const Case kCases[] = {
      {"heuristic paragraph keeps confidence and source",
       {heuristic(hello, "paragraph", 0.7f)},
       R"([{"bbox":{"h":0.05000000074505806,"w":0.5,"x":0.10000000149011612,"y":0.20000000298023224},)"
       R"("confidence":0.699999988079071,"id":"e-0-0","page":0,"source":"heuristic:paragraph","text":"Hello","type":"paragraph"}])"},
      {"box rounding to four decimals in 32 bits",
       {rounded_box},
       R"([{"bbox":{"h":0.0,"w":1.0,"x":0.12349999696016312,"y":0.0},"id":"e-0-0","page":0,"text":"r","type":"paragraph"}])"},
      {"confidence rounding to 1.0 is dropped; NaN is null",
       {near_one, not_a_number},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-0","page":0,"text":"n","type":"paragraph"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"confidence":null,"id":"e-0-1","page":0,"text":"nan","type":"paragraph"}])"},
      {"kinds with their keys",
       {node(nk::Section{2}, {node(nk::Heading{1, " H "})}),
        node(nk::List{true}, {node(nk::ListItem{"i"})}), node(nk::Image{"PNG", std::nullopt}),
        node(nk::CodeBlock{std::nullopt, "x"}), node(nk::BlockQuote{"q"}),
        node(nk::PageHeader{"ph"}), node(nk::PageFooter{"pf"}), node(nk::Footnote{"1", "fn"}),
        node(nk::TableRow{}), cell(0, 0, "c"), node(nk::Document{})},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"children":[{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-1","level":1,"page":0,"text":" H ","type":"heading"}],"id":"e-0-0","level":2,"page":0,"type":"section"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"children":[{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-3","page":0,"text":"i","type":"list_item"}],"id":"e-0-2","ordered":true,"page":0,"type":"list"},)"
       R"({"alt_text":null,"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"format":"PNG","id":"e-0-4","page":0,"type":"image"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-5","language":null,"page":0,"text":"x","type":"code_block"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-6","page":0,"text":"q","type":"block_quote"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-7","page":0,"text":"ph","type":"page_header"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-8","page":0,"text":"pf","type":"page_footer"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"footnote_id":"1","id":"e-0-9","page":0,"text":"fn","type":"footnote"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-10","page":0,"type":"table_row"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"col":0,"colspan":1,"id":"e-0-11","page":0,"row":0,"rowspan":1,"text":"c","type":"table_cell"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-12","page":0,"type":"document"}])"},
      {"aligned line without styled spans has no spans key",
       {node(nk::AlignedLine{{span("Name", 0), span("Value  ", 10)}})},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-0","page":0,"text":"Name      Value","type":"aligned_line"}])"},
      {"aligned line with a bold span lists every span",
       {node(nk::AlignedLine{{span("Name", 0), span("Value", 10, true), span("X", 3)}})},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-0","page":0,"spans":[{"col":0,"text":"Name"},)"
       R"({"bold":true,"col":10,"text":"Value"},{"col":3,"text":"X"}],"text":"Name      ValueX","type":"aligned_line"}])"},
      {"invalid UTF-8 is replaced",
       {para("a\xFF"
             "b\xE2\x82")},
       "[{\"bbox\":{\"h\":0.0,\"w\":0.0,\"x\":0.0,\"y\":0.0},\"id\":\"e-0-0\",\"page\":0,\"text\":"
       "\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD\",\"type\":\"paragraph\"}]"},
  };
  // The case name goes into the failure message so a single wrong case is easy to find.
  for (const Case& c : kCases)
    EXPECT_EQ(elements_text(c.elements), c.want) << "for case " << c.name;
}

TEST(JsonNodesTest, IdsArePerPageInPreOrder) {
  // Spans pages 3 to 6 but takes its id from its first page, giving e-3-0.
  DocumentNode spanning = para("s", 3);
  spanning.page_end = 6;
  // Page 0 holds the paragraph, the section and its child, numbered 0, 1 and 2 in pre-order. The
  // heading on page 2 and the spanning paragraph each start their page's count at 0.
  const json document =
      render(model::DocumentMetadata{},
             node(nk::Document{}, {para("a"), node(nk::Section{1}, {para("child")}),
                                   node(nk::Heading{1, "h"}, {}, 2), spanning}),
             {});
  const json& elements = document["elements"];
  EXPECT_EQ(elements[0]["id"], "e-0-0");
  EXPECT_EQ(elements[1]["id"], "e-0-1");
  EXPECT_EQ(elements[1]["children"][0]["id"], "e-0-2");
  EXPECT_EQ(elements[2]["id"], "e-2-0");
  EXPECT_EQ(elements[3]["id"], "e-3-0");
  // A counter used on its own: page 12 starts at 0 and advances by one per request.
  nodes::ElementCounter counter;
  EXPECT_EQ(counter.next_id(12), "e-12-0");
  EXPECT_EQ(counter.next_id(12), "e-12-1");
}

// Tables write "rows", "cols", "headers" from row 0 and "data" from later rows. The cases expect a
// "cells" list when a cell spans or lies outside the grid, with ids right after the table's, and
// no list for a plain grid, whose cells take no ids.
TEST(JsonTablesTest, WritesGridsAndSpanningCells) {
  // In the row-span case the covered place in row 1 is "" in data, and the paragraph after gets
  // e-0-4 because the three cells took e-0-1 to e-0-3. The worksheet case keeps its claimed rows
  // and cols, but its expected headers and data hold only two columns and one data row, built from
  // the two cells.
  const Case kCases[] = {
      {"format-derived table keeps defaults, no children, next id follows",
       {node(nk::Table{2, 2}, {table_row({cell(0, 0, "A"), cell(0, 1, "B")}),
                               table_row({cell(1, 0, "1"), cell(1, 1, "2")})}),
        para("after")},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"cols":2,"confidence":1.0,"data":[["1","2"]],"headers":["A","B"],)"
       R"("id":"e-0-0","page":0,"rows":2,"source":"format-derived","type":"table"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-1","page":0,"text":"after","type":"paragraph"}])"},
      {"row span lists cells with ids after the table's",
       {node(nk::Table{2, 2}, {table_row({cell(0, 0, "tall", 2), cell(0, 1, "top")}),
                               table_row({cell(1, 1, "low")})}),
        para("after")},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"cells":[)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"col":0,"id":"e-0-1","is_header":true,"row":0,"rowspan":2,"text":"tall"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"col":1,"id":"e-0-2","is_header":true,"row":0,"text":"top"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"col":1,"id":"e-0-3","row":1,"text":"low"}],)"
       R"("cols":2,"confidence":1.0,"data":[["","low"]],"headers":["tall","top"],"id":"e-0-0","page":0,"rows":2,)"
       R"("source":"format-derived","type":"table"},)"
       R"({"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"id":"e-0-4","page":0,"text":"after","type":"paragraph"}])"},
      {"zero rows; outside cell only in cells",
       {heuristic(node(nk::Table{0, 2}, {cell(0, 5, "out", 1, 2)}), "table", 0.5f)},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"cells":[{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"col":5,"colspan":2,)"
       R"("id":"e-0-1","is_header":true,"row":0,"text":"out"}],"cols":2,"confidence":0.5,"data":[],"headers":[],)"
       R"("id":"e-0-0","page":0,"rows":0,"source":"heuristic:table","type":"table"}])"},
      {"table claiming a whole worksheet writes only what it holds",
       {node(nk::Table{1048576, 16384},
             {table_row({cell(0, 0, "A1")}), table_row({cell(1048575, 16383, "end")})})},
       R"([{"bbox":{"h":0.0,"w":0.0,"x":0.0,"y":0.0},"cols":16384,"confidence":1.0,"data":[["","end"]],"headers":["A1",""],)"
       R"("id":"e-0-0","page":0,"rows":1048576,"source":"format-derived","type":"table"}])"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(elements_text(c.elements), c.want) << "for case " << c.name;
}

// Metadata claims five pages but holds three dimension records. The expected pages list has three
// objects, because pages come from the records, not from page_count.
TEST(JsonDocumentTest, WritesSourcePagesAndWarnings) {
  model::DocumentMetadata metadata;
  metadata.format = model::DocumentFormat::other(7);
  metadata.page_count = 5;
  metadata.file_size = 1234;
  for (int page_idx = 0; page_idx < 3; ++page_idx) {
    model::PageDimensions dims;
    dims.effective_width = 612.0f;
    // Page 2's height is infinite and is expected as null.
    dims.effective_height = page_idx == 2 ? std::numeric_limits<float>::infinity() : 792.0f;
    dims.rotation = page_idx == 0 ? 90 : 0;
    metadata.page_dimensions.push_back(dims);
  }
  // The first warning has no page, expected as "page":null. The second's message holds a byte that
  // is not UTF-8, which is expected to be replaced.
  const std::vector<model::Warning> warnings = {
      {"lost", std::nullopt, model::WarningKind::MissingPart},
      {"bad \xC0", 2, model::WarningKind::MalformedContent},
  };
  const DocumentNode root = node(nk::Document{});
  const json document = render(metadata, root, warnings);
  EXPECT_EQ(
      document.dump(),
      R"({"elements":[],"kivo_version":"0.1.0","pages":[{"height_pt":792.0,"page":0,"rotation":90,"width_pt":612.0},)"
      R"({"height_pt":792.0,"page":1,"rotation":0,"width_pt":612.0},{"height_pt":null,"page":2,"rotation":0,"width_pt":612.0}],)"
      R"j("source":{"encrypted":false,"file_size":1234,"format":"Other(7)","page_count":5,"title":null},)j"
      R"("warnings":[{"kind":"MissingPart","message":"lost","page":null},)"
      "{\"kind\":\"MalformedContent\",\"message\":\"bad \xEF\xBF\xBD\",\"page\":2}]}");
  // Default metadata with a title and encryption: no dimension records give "pages":[], and with
  // no warnings the key is left out.
  model::DocumentMetadata titled;
  titled.format = model::DocumentFormat::Docx;
  titled.title = "T";
  titled.encrypted = true;
  EXPECT_EQ(
      render(titled, root, {}).dump(),
      R"({"elements":[],"kivo_version":"0.1.0","pages":[],)"
      R"("source":{"encrypted":true,"file_size":0,"format":"DOCX","page_count":0,"title":"T"}})");
}

TEST(JsonDocumentTest, RepeatedCallsGiveEqualTrees) {
  const DocumentNode root =
      node(nk::Document{}, {para("a"), node(nk::List{false}, {node(nk::ListItem{"i"})})});
  // Each render starts a fresh counter, so ids, and so whole trees, are equal across calls.
  EXPECT_EQ(render(model::DocumentMetadata{}, root, {}),
            render(model::DocumentMetadata{}, root, {}));
}

// Artifacts and heuristic pages are set only to show that they are not written. The overload
// matches the three-argument render and holds one element, and the text and Markdown trees give
// just the body too.
TEST(JsonDocumentTest, StructureResultWritesRootChildrenAndWarningsOnly) {
  structure::engine::StructureResult result;
  result.metadata.format = model::DocumentFormat::Html;
  result.root = node(nk::Document{}, {para("body")});
  result.artifacts.push_back(node(nk::PageHeader{"running head"}));
  result.warnings.push_back({"w", 0, model::WarningKind::HeuristicInference});
  result.heuristic_pages = {0};
  const json document = render(result);
  EXPECT_EQ(document, render(result.metadata, result.root, result.warnings));
  EXPECT_EQ(document["elements"].size(), 1u);
  EXPECT_EQ(text_tree::render(result), "body\n");
  EXPECT_EQ(md_tree::render(result), "body\n");
}

}  // namespace
}  // namespace kivo::output::json
