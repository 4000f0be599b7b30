/*
 * Opens PDF fixtures through Document and checks what the engine reads from them: the structure
 * tree that structure_tree() returns, catalog facts such as /MarkInfo, /Lang, XMP metadata and
 * media boxes, the XMP dc:language parser, and raw objects loaded by reference. Each test first
 * requires the fixture to open, then asserts on the plain records. A tree result is an Outcome
 * holding an optional: a failed load and an absent tree are told apart, so every test checks ok()
 * before has_value().
 */
#include "formats/pdf/engine/structure_tree.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/test_support.hpp"
#include "formats/pdf/engine/text_string.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// Pins the tagged fixture's tree: one root of type Document with six children checked in order.
// Each of them must be an Element child, since only such a child's `element` indexes
// tree.elements.
TEST(PdfEngineStructure, TaggedDocumentTree) {
  Outcome<Document> doc = testing::open_fixture("tagged.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<std::optional<StructTree>> loaded = doc->structure_tree();
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  ASSERT_TRUE(loaded->has_value());
  // The first dereference unwraps the Outcome and the second the optional, both checked just
  // above.
  const StructTree& tree = **loaded;
  EXPECT_TRUE(tree.warnings.empty());
  ASSERT_EQ(tree.roots.size(), 1U);
  const StructElement& document = tree.elements[tree.roots[0]];
  EXPECT_EQ(document.type, "Document");
  EXPECT_EQ(document.lang, "en");
  ASSERT_EQ(document.children.size(), 6U);

  // Works only for Element children: for any other kind `element` keeps its default 0 and would
  // name the first element in preorder.
  const auto child = [&](std::size_t idx) -> const StructElement& {
    return tree.elements[document.children[idx].element];
  };
  EXPECT_EQ(child(0).type, "H1");
  EXPECT_EQ(child(0).title, "Heading title");
  // Page indices are 0-based, as PageLookup maps them, so 0 is the first page.
  EXPECT_EQ(child(0).page, 0U);

  const StructElement& para = child(1);  // /Para mapped to /P by the role map
  EXPECT_EQ(para.type, "P");
  EXPECT_EQ(para.source_type, "Para");
  ASSERT_EQ(para.children.size(), 2U);
  EXPECT_EQ(para.children[0].kind, StructChild::Kind::MarkedContent);
  EXPECT_EQ(para.children[0].mcid, 1U);
  // Both bare MCIDs in /K and MCR dictionaries become MarkedContent children; only the kind and
  // the MCID are compared.
  EXPECT_EQ(para.children[1].kind, StructChild::Kind::MarkedContent);  // an MCR dictionary
  EXPECT_EQ(para.children[1].mcid, 4U);
  EXPECT_EQ(para.children[1].page, 0U);
  ASSERT_NE(tree.attribute(para, "Placement"), nullptr);
  EXPECT_EQ(tree.attribute(para, "Placement")->value.text(), "Block");
  // attribute() gives nullptr for a name that no /A entry of the element supplied.
  EXPECT_EQ(tree.attribute(para, "O"), nullptr);

  const StructElement& span = child(2);
  // Compared as UTF-8, the form that decode_text_string produces from the UTF-16BE bytes.
  EXPECT_EQ(span.actual_text, "Re");  // UTF-16BE
  EXPECT_EQ(span.lang, "fr-FR");
  EXPECT_EQ(span.expansion, "abbr.");

  const StructElement& link = child(3);
  ASSERT_EQ(link.children.size(), 2U);
  EXPECT_EQ(link.children[1].kind, StructChild::Kind::ObjectRef);
  // An ObjectRef child keeps /Obj as an unresolved Ref; the object it names is not loaded.
  EXPECT_EQ(link.children[1].object, (Ref{12, 0}));

  const StructElement& on_page_two = child(4);
  ASSERT_EQ(on_page_two.children.size(), 1U);
  EXPECT_EQ(on_page_two.children[0].page, 1U);  // MCR with its own /Pg

  const StructElement& figure = child(5);
  EXPECT_EQ(figure.alt, "A form");
  ASSERT_EQ(figure.children.size(), 2U);
  EXPECT_EQ(figure.children[1].mcid, 2U);
  // A number in an /A array is a revision number and is not an attribute, while its dictionaries
  // still contribute entries.
  ASSERT_NE(tree.attribute(figure, "ColSpan"), nullptr);  // from an /A array with a revision number
  EXPECT_EQ(tree.attribute(figure, "ColSpan")->value.as_int(), 2);
}

// A cycle does not make loading fail: the outcome stays ok, the revisited element is skipped, and
// the skip is recorded in warnings.
TEST(PdfEngineStructure, CyclicTreeEndsWithWarning) {
  Outcome<Document> doc = testing::open_fixture("cyclic_struct.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<std::optional<StructTree>> loaded = doc->structure_tree();
  ASSERT_TRUE(loaded.ok());
  ASSERT_TRUE(loaded->has_value());
  const StructTree& tree = **loaded;
  // Only two elements are read, so no element is entered a second time.
  EXPECT_EQ(tree.elements.size(), 2U);
  EXPECT_FALSE(tree.warnings.empty());
  EXPECT_EQ(tree.elements[1].children.size(), 1U);  // the MCID; the two back references are dropped
}

// A document with no /StructTreeRoot yields an ok outcome holding nullopt, not an error; the mark
// info and XMP reads report absence in the same way.
TEST(PdfEngineStructure, DocumentWithoutTree) {
  Outcome<Document> doc = testing::open_fixture("plain.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<std::optional<StructTree>> loaded = doc->structure_tree();
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->has_value());
  Outcome<MarkInfo> mark = doc->mark_info();
  ASSERT_TRUE(mark.ok());
  EXPECT_FALSE(mark->marked);
  Outcome<std::optional<std::vector<std::byte>>> xmp = doc->xmp_metadata();
  ASSERT_TRUE(xmp.ok());
  EXPECT_FALSE(xmp->has_value());
}

// The catalog /Lang and the XMP dc:language hold different values here, showing that the two are
// read from separate places and neither overrides the other.
TEST(PdfEngineStructure, CatalogFacts) {
  Outcome<Document> doc = testing::open_fixture("tagged.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<MarkInfo> mark = doc->mark_info();
  ASSERT_TRUE(mark.ok());
  EXPECT_TRUE(mark->marked);
  EXPECT_FALSE(mark->suspects);
  Outcome<Object> catalog = doc->catalog();
  ASSERT_TRUE(catalog.ok());
  ASSERT_NE(catalog->get("Lang"), nullptr);
  EXPECT_EQ(decode_text_string(catalog->get("Lang")->text()), "en-US");
  Outcome<std::optional<std::vector<std::byte>>> xmp = doc->xmp_metadata();
  ASSERT_TRUE(xmp.ok());
  ASSERT_TRUE(xmp->has_value());
  // Views the XMP bytes as chars so that the string-based parser can read them.
  const std::string xml(reinterpret_cast<const char*>((*xmp)->data()), (*xmp)->size());
  EXPECT_EQ(xmp_dc_language(xml), "de-CH");
  // The media box of page 1 is inherited; page 2 has its own.
  EXPECT_EQ(*doc->media_box(0), (std::array<double, 4>{0, 0, 612, 792}));
  EXPECT_EQ(*doc->media_box(1), (std::array<double, 4>{0, 0, 300, 300}));
  EXPECT_EQ(doc->page_index_of(Ref{4, 0}), 1U);
  // page_index_of gives nullopt for a reference that is not a page object.
  EXPECT_FALSE(doc->page_index_of(Ref{2, 0}).has_value());
}

// The cases pin the parser's rules: the text of the first rdf:li or the element's own text, with
// surrounding spaces trimmed and character references decoded; empty, absent and unterminated
// forms all give nullopt.
TEST(PdfEngineStructure, XmpLanguageForms) {
  struct Case {
    const char* name;
    const char* xml;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"bag", "<dc:language><rdf:Bag><rdf:li> en-GB </rdf:li></rdf:Bag></dc:language>", "en-GB"},
      {"direct text", "<dc:language>fr</dc:language>", "fr"},
      {"entity", "<dc:language>x&#45;y</dc:language>", "x-y"},
      {"empty element", "<dc:language/>", std::nullopt},
      {"empty bag", "<dc:language><rdf:Bag/></dc:language>", std::nullopt},
      {"absent", "<dc:title>t</dc:title>", std::nullopt},
      {"unterminated", "<dc:language><rdf:Bag><rdf:li>en", std::nullopt},
  };
  // Streaming the case name labels each failure with the form that broke.
  for (const Case& c : cases)
    EXPECT_EQ(xmp_dc_language(c.xml), c.want) << c.name;
}

// Loading one object leaves the references inside it unresolved: the trailer's /Root and the
// page's /Contents items remain refs.
TEST(PdfEngineStructure, ObjectsKeepReferencesUnresolved) {
  Outcome<Document> doc = testing::open_fixture("tagged.pdf");
  ASSERT_TRUE(doc.ok());
  const Object trailer = doc->trailer();
  ASSERT_NE(trailer.get("Root"), nullptr);
  EXPECT_TRUE(trailer.get("Root")->is_ref());
  EXPECT_EQ(to_string(trailer.get("Root")->ref()), "1 0 R");
  Outcome<Object> page = doc->load(doc->pages()[0].ref);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->get_name("Type"), "Page");
  EXPECT_TRUE(page->get("Contents")->is_array());
  EXPECT_TRUE(page->get("Contents")->items()[0].is_ref());
  Outcome<Object> stream = doc->load(Ref{9, 0});
  ASSERT_TRUE(stream.ok());
  EXPECT_TRUE(stream->is_stream());
  EXPECT_EQ(stream->get_name("Subtype"), "XML");
  // Holds when the load fails or when it yields an object without a dictionary; load runs a second
  // time only if the first one succeeded.
  EXPECT_FALSE(doc->load(Ref{999, 0}).ok() && doc->load(Ref{999, 0})->has_dict());
}

TEST(PdfEngineStructure, NamespaceRoleMapsAndMathFormulas) {
  // No /RoleMap: the LaTeX namespace's /RoleMapNS maps each of its types to a PDF 2.0 type.
  Outcome<Document> doc = Document::open(testing::read_fixture("latex_namespaces.pdf", "tagged"));
  ASSERT_TRUE(doc.ok());
  Outcome<std::optional<StructTree>> loaded = doc->structure_tree();
  ASSERT_TRUE(loaded.ok() && loaded->has_value());
  const StructTree& tree = **loaded;
  std::vector<std::pair<std::string, std::string>> types;  // (written, resolved), preorder
  for (const StructElement& element : tree.elements)
    types.emplace_back(element.source_type.value_or(element.type), element.type);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Document", "Document"}, {"Sect", "Sect"}, {"section", "H1"}, {"text-unit", "Part"},
      {"text", "P"}, {"math", "Formula"}, {"mi", "mi"}, {"math", "Formula"}, {"msqrt", "msqrt"},
      {"mi", "mi"}, {"text-unit", "Part"}, {"text", "P"},
      // The footnote maps to FENote, which a role map leaves as its PDF 1.7 type, Note.
      {"footnote", "Note"}, {"footnotelabel", "Lbl"}, {"text-unit", "Part"}, {"text", "P"},
      {"Sect", "Sect"}, {"section", "H1"}, {"text-unit", "Part"}, {"text", "P"},
      {"enumerate", "L"}, {"item", "LI"}, {"itemlabel", "Lbl"}, {"itembody", "LBody"},
      {"text-unit", "Part"}, {"text", "P"}, {"item", "LI"}, {"itemlabel", "Lbl"},
      {"itembody", "LBody"}, {"text-unit", "Part"}, {"text", "P"}};
  // Comparing the whole preorder list pins the count and the order of the elements as well as each
  // mapping.
  EXPECT_EQ(types, want);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
