/*
 * Table-driven tests of the semantics functions, built from bare elements made by element_of. Each
 * case reports its name on failure. They pin the order in which link and title attributes are
 * looked up, how list numbering and language are read, the edge values of attr_u32, and the order
 * of the hints that content_metadata_for produces.
 */
#include "formats/pdf/tagged/semantics.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/tagged/test_tree.hpp"

namespace kivo::formats::pdf::tagged::semantics {
namespace {

using engine::Object;
using kivo::model::HintKind;

// Builds an element with only its type and its attributes, kept in the order given.
engine::StructElement element_of(std::string type,
                                 std::vector<std::pair<std::string, Object>> attributes) {
  engine::StructElement element;
  element.type = std::move(type);
  for (auto& [name, value] : attributes)
    element.attributes.push_back(engine::StructAttribute{name, std::move(value)});
  return element;
}

TEST(TaggedSemantics, LinkHint) {
  struct Case {
    const char* name;
    engine::StructElement element;
    std::optional<std::string> want;
  };
  // "URI wins over URL" lists URL first, to show that the lookup order decides the result, not the
  // attribute order.
  const Case cases[] = {
      {"URI wins over URL",
       element_of("Link", {{"URL", Object::string("b")}, {"URI", Object::string("a")}}), "a"},
      {"integer URI passed over for Url",
       element_of("Link", {{"URI", Object::integer(3)}, {"Url", Object::string("u")}}), "u"},
      {"name value", element_of("Reference", {{"URL", Object::name("n")}}), "n"},
      {"UTF-16 text string",
       element_of("Link", {{"URI", Object::string(std::string("\xFE\xFF\x00h\x00i", 6))}}), "hi"},
      {"no attributes", element_of("Link", {}), std::nullopt},
      {"not a link element", element_of("P", {{"URI", Object::string("a")}}), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<SemanticHint> hint = link_hint_for(c.element);
    // A case with no expected URL expects no hint at all.
    if (!c.want) {
      EXPECT_FALSE(hint) << c.name;
      continue;
    }
    // Asserting here stops the test before an empty hint would be dereferenced.
    ASSERT_TRUE(hint) << c.name;
    EXPECT_EQ(*hint, SemanticHint::from_format(HintKind::Link{*c.want})) << c.name;
  }
}

TEST(TaggedSemantics, ListContext) {
  struct Case {
    const char* name;
    engine::StructElement element;
    ListContext want;
  };
  // ListContext fields are ordered, explicit and depth. Depth 2 is passed through unchanged in
  // every case.
  const Case cases[] = {
      {"Decimal", element_of("L", {{"ListNumbering", Object::name("Decimal")}}), {true, true, 2}},
      {"DISC any case",
       element_of("L", {{"ListNumbering", Object::name("DISC")}}),
       {false, true, 2}},
      {"lower-case key",
       element_of("L", {{"listnumbering", Object::name("Circle")}}),
       {false, true, 2}},
      {"absent", element_of("L", {}), {false, false, 2}},
      {"not a text", element_of("L", {{"ListNumbering", Object::integer(1)}}), {false, false, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list_context_for(c.element, 2), c.want) << c.name;
}

TEST(TaggedSemantics, SectionStartHint) {
  engine::StructElement titled = element_of("Sect", {{"title", Object::string("Intro")}});
  engine::StructElement own_t = element_of("Art", {});
  own_t.title = "Zed";
  engine::StructElement skip_unusable =
      element_of("Div", {{"Title", Object::integer(1)}, {"t", Object::name("Low")}});
  const std::optional<SemanticHint> intro = section_start_hint_for(titled);
  ASSERT_TRUE(intro);
  EXPECT_EQ(*intro, SemanticHint::from_format(HintKind::SectionStart{"Intro"}));
  EXPECT_EQ(section_start_hint_for(own_t),
            SemanticHint::from_format(HintKind::SectionStart{"Zed"}));
  EXPECT_EQ(section_start_hint_for(skip_unusable),
            SemanticHint::from_format(HintKind::SectionStart{"Low"}));
  // A sectioning element with no title still yields a SectionStart, just untitled.
  EXPECT_EQ(section_start_hint_for(element_of("Part", {})),
            SemanticHint::from_format(HintKind::SectionStart{std::nullopt}));
  // Span is not a sectioning type.
  EXPECT_FALSE(section_start_hint_for(element_of("Span", {})));
}

TEST(TaggedSemantics, LanguageAndUnsignedAttributes) {
  engine::StructElement own = element_of("P", {});
  own.lang = " de-CH ";
  EXPECT_EQ(extract_language_from_attributes(own), "de-CH");
  EXPECT_EQ(extract_language_from_attributes(
                element_of("P", {{"Lang", Object::string(std::string("\xFE\xFF\x00h\x00u", 6))}})),
            "hu");
  // A name-valued Lang is not read as a language.
  EXPECT_FALSE(extract_language_from_attributes(element_of("P", {{"Lang", Object::name("en")}})));

  struct Case {
    const char* name;
    engine::StructElement element;
    std::uint32_t want;
  };
  // 4294967296 is one past the largest uint32_t, so it falls back to 1. So do the real 2.0 and a
  // missing attribute.
  const Case cases[] = {
      {"exact", element_of("TD", {{"ColSpan", Object::integer(3)}}), 3},
      {"lower-case fallback", element_of("TD", {{"colspan", Object::integer(2)}}), 2},
      {"zero kept", element_of("TD", {{"ColSpan", Object::integer(0)}}), 0},
      {"negative", element_of("TD", {{"ColSpan", Object::integer(-1)}}), 1},
      {"too large", element_of("TD", {{"ColSpan", Object::integer(4294967296LL)}}), 1},
      {"real", element_of("TD", {{"ColSpan", Object::real(2.0)}}), 1},
      {"missing", element_of("TD", {}), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(attr_u32(c.element, "ColSpan"), c.want) << c.name;
}

TEST(TaggedSemantics, ContentMetadataOrderAndSources) {
  TraversalState state;
  // The fields are header, row, column, rowspan and colspan. Since this cell is not a header, it
  // produces only TableCell{1, 4, 1, 2}.
  state.cell = model::CellContext{false, 1, 4, 1, 2};
  state.list_item = ListContext{false, false, 1};
  state.links.push_back(SemanticHint::from_format(HintKind::Link{"https://x"}));
  state.blocks.push_back({model::BlockKind::BlockQuote, 0});
  // The Heading pushed last is the innermost block. The BlockQuote gives no hint, and no Paragraph
  // is added because the innermost block is not a Sidebar.
  state.blocks.push_back({model::BlockKind::Heading, 3});
  const TaggedContentMetadata metadata =
      content_metadata_for(state, "en", "expanded", std::string_view("Aside"));
  // The expected list shows the fixed order. The list item is the 0.75 heuristic because numbering
  // is not explicit, and "Aside" maps to Sidebar.
  const std::vector<SemanticHint> want = {
      SemanticHint::from_format(HintKind::TableCell{1, 4, 1, 2}),
      SemanticHint::from_heuristic(HintKind::ListItem{1, false, std::nullopt}, 0.75f,
                                   "tagged-pdf-list-inference"),
      SemanticHint::from_format(HintKind::Link{"https://x"}),
      SemanticHint::from_format(HintKind::Heading{3}),
      SemanticHint::from_format(HintKind::Sidebar{}),
      SemanticHint::from_format(HintKind::ExpandedText{"expanded"}),
  };
  EXPECT_EQ(metadata.hints, want);
  EXPECT_EQ(metadata.language, "en");
  EXPECT_EQ(metadata.language_origin, kivo::model::ValueOrigin::Observed);

  TraversalState header;
  // A header cell in column 2 yields TableHeader{2} before its TableCell.
  header.cell = model::CellContext{true, 0, 2, 1, 1};
  header.list_item = ListContext{true, true, 0};
  const TaggedContentMetadata th =
      content_metadata_for(header, std::nullopt, std::nullopt, std::string_view("ListItem"));
  // A header cell names its column and keeps its place in the grid.
  const std::vector<SemanticHint> want_th = {
      SemanticHint::from_format(HintKind::TableHeader{2}),
      SemanticHint::from_format(HintKind::TableCell{0, 2, 1, 1}),
      SemanticHint::from_format(HintKind::ListItem{0, true, std::nullopt}),
      SemanticHint::from_heuristic(HintKind::ListItem{0, false, std::nullopt}, 0.7f,
                                   "tagged-pdf-role-inference"),
  };
  EXPECT_EQ(th.hints, want_th);
  // Without a language, language_origin stays unset.
  EXPECT_FALSE(th.language_origin);
}

}  // namespace
}  // namespace kivo::formats::pdf::tagged::semantics
