// The document written element by element as text equals the dump of the whole tree, on trees
// with every node kind, styled lines, tables (spanning cells, no rows, no columns, a claimed size
// far beyond their cells), nesting beyond the depth limit, texts that are not UTF-8, warnings and
// page records.

#include "output/json/render.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "model/metadata.hpp"
#include "model/test_nodes.hpp"
#include "model/warning.hpp"
#include "output/json/nodes.hpp"
#include "output/json/text_writer.hpp"

namespace kivo::output::json {
namespace {

namespace nk = model::node_kind;
using model::DocumentNode;
using model::testing::cell;
using model::testing::item;
using model::testing::node;
using model::testing::para;
using model::testing::span;
using model::testing::table_row;

// The reference: the tree built by render and dumped in one go.
std::string dumped(const model::DocumentMetadata& metadata, const DocumentNode& root,
                   std::span<const model::Warning> warnings) {
  return render(metadata, root, warnings).dump();
}

// Wraps a paragraph in `depth` sections, each with a sibling paragraph before and after. Levels
// cycle from 1 to 6 (level index 6 gives 6 % 6 + 1 = 1). nested(300) goes past kMaxElementDepth,
// so both paths must stop at the same depth.
DocumentNode nested(std::size_t depth) {
  DocumentNode innermost = para("deepest");
  for (std::size_t level = 0; level < depth; ++level)
    innermost = node(nk::Section{static_cast<std::uint8_t>(level % 6 + 1)},
                     {para("before"), std::move(innermost), para("after")});
  return innermost;
}

// Every node kind, at the top and nested, on several pages, with odd boxes and confidences.
DocumentNode every_kind() {
  // A text that needs escaping (quote, backslash, newline), a box running from 1e-8 to the largest
  // float, and a confidence that is not a round number.
  DocumentNode heading = node(nk::Heading{2, "Title \"quoted\" \\ \n"}, {}, 1);
  heading.bbox = model::BoundingBox{0.123456f, 1e-8f, 0.5f, std::numeric_limits<float>::max()};
  heading.confidence = 0.4567f;
  heading.source = model::StructureSource::heuristic("HeadingDetector", 0.4567f);
  // Bytes that are not UTF-8 and a NaN confidence, on page 2.
  DocumentNode broken = para("bad \xFF bytes \xE2\x82", 2);
  broken.confidence = std::numeric_limits<float>::quiet_NaN();
  // Spanning cells plus a cell placed straight under the table, outside any row.
  DocumentNode spanning_table =
      node(nk::Table{3, 2}, {table_row({cell(0, 0, "tall", 2), cell(0, 1, "top")}),
                             table_row({cell(1, 1, "low")}), cell(2, 0, "loose", 1, 2)});
  spanning_table.source = model::StructureSource::heuristic("TableDetector", 0.85f);
  return node(
      nk::Document{},
      {heading,
       node(nk::Section{1},
            {para("in section"), node(nk::List{true}, {item("one"), item("two")}),
             node(nk::AlignedLine{{span("Name", 0), span("Value", 10, true, true, "https://x")}})}),
       node(nk::AlignedLine{{span("plain", 0), span("line  ", 8)}}, {}, 3),
       node(nk::Table{2, 2}, {table_row({cell(0, 0, "A"), cell(0, 1, "B")}),
                              table_row({cell(1, 0, "1"), cell(1, 1, "2")})}),
       spanning_table,
       node(nk::Table{0, 2}, {cell(0, 5, "outside", 1, 2)}),
       node(nk::Table{1048576, 16384},
            {table_row({cell(0, 0, "A1")}), table_row({cell(1048575, 16383, "end \xFF")})}),
       node(nk::Table{2, 0}),
       node(nk::Image{"PNG", "a chart"}),
       node(nk::Image{"JPEG", std::nullopt}),
       node(nk::CodeBlock{"cpp", "int x;"}),
       node(nk::CodeBlock{std::nullopt, ""}),
       node(nk::BlockQuote{"q"}),
       node(nk::PageHeader{"head"}, {}, 4),
       node(nk::PageFooter{"foot"}, {}, 4),
       node(nk::Footnote{"1", "note"}),
       node(nk::TableRow{}, {cell(0, 0, "row cell")}),
       cell(0, 0, "lone cell"),
       node(nk::Document{}, {para("inner document")}),
       broken,
       nested(300),
       para("")});
}

// Four cases: the full tree with and without warnings, and an empty document with and without
// them, each checked whole and in parts.
TEST(JsonRenderText, EqualsTheDumpOfTheTree) {
  // A title with a byte that is not UTF-8, an infinite page height and rotations of 0, 90 and 180
  // exercise replacement and null on the text path.
  model::DocumentMetadata metadata;
  metadata.format = model::DocumentFormat::Pdf;
  metadata.page_count = 3;
  metadata.file_size = 99;
  metadata.title = "Report \xC0";
  for (int page_idx = 0; page_idx < 3; ++page_idx) {
    model::PageDimensions dims;
    dims.effective_width = 612.5f;
    dims.effective_height = page_idx == 2 ? std::numeric_limits<float>::infinity() : 792.0f;
    dims.rotation = page_idx * 90;
    metadata.page_dimensions.push_back(dims);
  }
  const std::vector<model::Warning> warnings = {
      {"lost", std::nullopt, model::WarningKind::MissingPart},
      {"bad \xC0", 2, model::WarningKind::MalformedContent},
  };
  const DocumentNode tree = every_kind();
  const DocumentNode empty = node(nk::Document{});
  // Cases hold references; the metadata, trees and warnings outlive the loop.
  struct Case {
    const char* name;
    const model::DocumentMetadata& metadata;
    const DocumentNode& root;
    std::span<const model::Warning> warnings;
  };
  // Default metadata, so there are no page records.
  const model::DocumentMetadata bare;
  const Case kCases[] = {
      {"every kind, pages and warnings", metadata, tree, warnings},
      {"every kind, no warnings", metadata, tree, {}},
      {"empty document", bare, empty, {}},
      {"empty document with warnings", bare, empty, warnings},
  };
  for (const Case& c : kCases) {
    // The text path must give exactly the dump's bytes, and never an empty string.
    const std::string text = render_text(c.metadata, c.root, c.warnings);
    EXPECT_EQ(text, dumped(c.metadata, c.root, c.warnings)) << "for case " << c.name;
    EXPECT_FALSE(text.empty());

    // In parts: the elements' texts in order, put into the document's with its elements empty.
    std::string elements;
    // Counts calls, to check that there is one piece per child of the root.
    std::size_t pieces = 0;
    std::string whole =
        render_text_by_element(c.metadata, c.root, c.warnings, [&](std::string_view piece) {
          // A comma goes before every piece but the first, since the writer leaves the joining to
          // the receiver.
          elements += pieces++ > 0 ? "," : "";
          elements += piece;
        });
    EXPECT_EQ(pieces, c.root.children.size()) << "for case " << c.name;
    constexpr std::string_view kOpening = "{\"elements\":[";
    // The shell must open with an empty elements array; the joined pieces go right after the
    // opening bracket.
    ASSERT_TRUE(whole.starts_with(std::string(kOpening) + "]")) << "for case " << c.name;
    // Inserting at kOpening.size() puts the pieces between the brackets, which must rebuild
    // render_text's output exactly.
    whole.insert(kOpening.size(), elements);
    EXPECT_EQ(whole, text) << "for case " << c.name;
  }
}

// Values written as dump() writes them: every ASCII byte in a string (escaped or as itself), texts
// beyond ASCII, names that need escaping, nesting, numbers (repeated ones too) and empty
// containers.
TEST(JsonRenderText, WriterWritesValuesAsDump) {
  // All 128 ASCII bytes, control bytes included, so every escape dump() uses is compared.
  std::string every_ascii;
  for (int byte = 0; byte < 0x80; ++byte)
    every_ascii.push_back(static_cast<char>(byte));
  // Repeated numbers, both signed zeros, a large exponent and NaN must each come out as dump()
  // gives them, every time they appear.
  const nlohmann::json kCases[] = {
      every_ascii,
      "",
      "plain words",
      "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \"quoted\"\n",
      {{"a\"b\\c\n", every_ascii}, {"", nullptr}, {"\x01", true}},
      nlohmann::json::array({1, -2, 0.1, 1e-8, 3.0, false, nlohmann::json::object(),
                             nlohmann::json::array(), nlohmann::json::array({"x\ty"})}),
      {{"nested", {{"deeper", {{"text", "\x1f\x7f"}}}}}},
      nlohmann::json::array({0.1, 0.1, -0.0, 0.0, -0.0, 1e300, 0.30000001192092896, 1e300,
                             std::numeric_limits<double>::quiet_NaN(), 0.1}),
  };
  for (const nlohmann::json& value : kCases) {
    std::string text;
    TextWriter writer(text);
    writer.value(value);
    EXPECT_EQ(text, value.dump());
    std::string as_string;
    // string() writes a bare text, and it must also match the dump of that text.
    if (value.is_string()) {
      TextWriter string_writer(as_string);
      string_writer.string(value.get_ref<const std::string&>());
      EXPECT_EQ(as_string, value.dump());
    }
  }
}

// Text that is not UTF-8 (which the tree's own texts never are) fails as dump() fails, with the
// same message.
TEST(JsonRenderText, WriterFailsWhereDumpFails) {
  // A byte that is not UTF-8 makes dump() throw type_error, whose message is kept for comparison.
  const nlohmann::json object = {{"text", "ok \xFF"}};
  std::string dump_message;
  try {
    (void)object.dump();
  } catch (const nlohmann::json::type_error& failure) {
    dump_message = failure.what();
  }
  ASSERT_FALSE(dump_message.empty());
  std::string text;
  TextWriter writer(text);
  // The inner catch compares the messages and rethrows, so EXPECT_THROW still sees the type error.
  EXPECT_THROW(
      {
        try {
          writer.value(object);
        } catch (const nlohmann::json::type_error& failure) {
          EXPECT_EQ(failure.what(), dump_message);
          throw;
        }
      },
      nlohmann::json::type_error);
}

}  // namespace
}  // namespace kivo::output::json
