/*
 * Tests that WordPrefixes decides membership by the namespace each prefix is bound to on the root.
 * The table test walks whole parts and compares the primitives they emit. The second test queries
 * the class directly after reading only the first tokenizer event.
 */
#include "formats/docx/body/word_prefixes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/docx/body/walk_test_support.hpp"

namespace kivo::formats::docx::body {
namespace {

using testing::describe_all;
using testing::walk_xml;

constexpr const char* kWordUri = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kStrictWordUri = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr const char* kDrawingUri = "http://schemas.openxmlformats.org/drawingml/2006/main";

// A main part whose root is `prefix:document` with `declarations`, holding one paragraph "ref"
// written with `prefix`, then one written with `other` (a prefix of another namespace).
std::string part(const std::string& prefix, const std::string& declarations,
                 const std::string& other = "") {
  // An empty prefix gives unprefixed tags; otherwise the paragraph, run and text elements all
  // carry the prefix.
  const auto paragraph = [](const std::string& p, const char* text) {
    const std::string q = p.empty() ? "" : p + ":";
    return "<" + q + "p><" + q + "r><" + q + "t>" + text + "</" + q + "t></" + q + "r></" + q +
           "p>";
  };
  const std::string q = prefix.empty() ? "" : prefix + ":";
  return "<?xml version=\"1.0\"?><" + q + "document " + declarations + "><" + q + "body>" +
         paragraph(prefix, "ref") + (other.empty() ? "" : paragraph(other, "foreign")) + "</" + q +
         "body></" + q + "document>";
}

std::string declare(const std::string& prefix, const std::string& uri) {
  return "xmlns:" + prefix + "=\"" + uri + "\"";
}

TEST(WordPrefixes, ElementsAreDecidedByTheNamespaceOfTheirPrefix) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<std::string> want;
  };
  // The expected describe_all line for the "ref" paragraph. Each case wants either this line alone
  // or nothing, so the "foreign" paragraph must never produce a primitive.
  const std::string ref = "p0 y0.00 'ref' Para";
  // When the document's own prefix is bound elsewhere or never declared, even the "ref" paragraph
  // is dropped and the result is empty. An undeclared "w" still counts.
  const Case cases[] = {
      {"w bound to WordprocessingML", part("w", declare("w", kWordUri)), {ref}},
      {"ns0 bound to WordprocessingML", part("ns0", declare("ns0", kWordUri)), {ref}},
      {"any prefix bound to the strict namespace", part("x", declare("x", kStrictWordUri)), {ref}},
      {"default namespace", part("", "xmlns=\"" + std::string(kWordUri) + "\""), {ref}},
      {"w without a declaration", part("w", ""), {ref}},
      {"drawing prefix stays unread",
       part("ns0", declare("ns0", kWordUri) + " " + declare("a", kDrawingUri), "a"),
       {ref}},
      {"wp prefix stays unread",
       part("w", declare("w", kWordUri) + " " + declare("wp", "urn:wp"), "wp"),
       {ref}},
      {"mc prefix stays unread",
       part("ns0", declare("ns0", kWordUri) + " " + declare("mc", "urn:mc"), "mc"),
       {ref}},
      {"a prefix declared for another namespace", part("ns0", declare("ns0", kDrawingUri)), {}},
      {"w bound to another namespace", part("w", declare("w", kDrawingUri)), {}},
      {"a prefix never declared", part("ns1", declare("ns0", kWordUri)), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe_all(walk_xml(c.xml).primitives), c.want) << c.name;
}

// Only the first event is given to read_root. "w:p" still counts because "w" was not rebound, and
// "ns01" and "ns" fail because prefixes are compared whole, not by their leading characters.
TEST(WordPrefixes, OnlyRootDeclarationsCount) {
  WordPrefixes prefixes;
  const std::string xml = part("ns0", declare("ns0", kWordUri));
  xml::XmlTokenizer tokenizer(xml);
  prefixes.read_root(tokenizer.next());
  EXPECT_TRUE(prefixes.is_word_element("ns0:p"));
  EXPECT_TRUE(prefixes.is_word_element("w:p"));
  EXPECT_TRUE(prefixes.is_word_element("p"));
  EXPECT_FALSE(prefixes.is_word_element("mc:Choice"));
  EXPECT_FALSE(prefixes.is_word_element("ns01:p"));
  EXPECT_FALSE(prefixes.is_word_element("ns:p"));
}

}  // namespace
}  // namespace kivo::formats::docx::body
