/*
 * Tests the secondary-story pass through whole decodes of small packages built in memory: each
 * test writes parts into a zip, decodes it with DocxDecoder and compares describe_all lines and
 * the remaining warnings. Together they check kind-then-target order and vertical placement below
 * the main story, the start page and page count, per-story relationships and missing-part
 * summaries, relationships aimed at the main part, parts named several times, and counting of
 * malformed stories.
 */
#include "formats/docx/decode/package.hpp"

#include <gtest/gtest.h>

#include "formats/docx/body/walk_test_support.hpp"
#include "formats/docx/docx_decoder.hpp"
#include "formats/zip/zip_writer.hpp"

namespace kivo::formats::docx::decode {
namespace {

using body::testing::describe_all;
using body::testing::document_xml;
using body::testing::para;
using body::testing::warning_texts;

// A relationship type is written as this prefix followed by a short name such as "header" or
// "footnotes".
constexpr std::string_view kRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Rel {
  std::string id;
  std::string type;
  std::string target;
};

// Builds a relationships part; ids and targets are inserted without any escaping.
std::string rels(const std::vector<Rel>& list) {
  std::string xml = "<Relationships>";
  for (const Rel& rel : list) {
    xml += model::str_cat("<Relationship Id=\"", rel.id, "\" Type=\"", kRel, rel.type,
                          "\" Target=\"", rel.target, "\"/>");
  }
  return xml + "</Relationships>";
}

// Writes the parts into a zip and decodes it. A failed zip write decodes an empty buffer. A failed
// decode fails the test but returns an empty result, so the caller's later expectations still run.
model::DecodeResult decode_parts(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::vector<zip::ZipEntrySpec> entries;
  for (const auto& [name, content] : parts)
    entries.emplace_back(name, content);
  Result<model::DecodeResult> decoded =
      DocxDecoder().decode(zip::write_zip(entries).value_or(std::vector<std::byte>{}));
  EXPECT_TRUE(decoded.ok());
  return decoded.ok() ? std::move(decoded).value() : model::DecodeResult{};
}

// Wraps inner markup in a "w:"-prefixed root such as w:hdr without declaring any namespace; "w:"
// counts as WordprocessingML without a declaration.
std::string story(std::string_view root, std::string_view inner) {
  return model::str_cat("<w:", root, ">", inner, "</w:", root, ">");
}

// The warnings without the ones every minimal package gives (no styles part, page-count notes).
std::vector<std::string> story_warnings(const model::DecodeResult& result) {
  std::vector<std::string> out;
  for (const std::string& text : warning_texts(result.warnings)) {
    // Filtered by text: anything that mentions a missing style part or starts with
    // "ApproximatePagination" is dropped.
    if (text.find("style part missing") == std::string::npos &&
        !text.starts_with("ApproximatePagination"))
      out.push_back(text);
  }
  return out;
}

// The relationships are listed out of story order, yet the output is header, footer, footnotes,
// endnotes, comments. header1 comes before header2 because of its target, even though rId9 names
// header2. The styles and settings relationships aimed at document.xml are not story kinds, so
// they give no warning.
TEST(DocxSecondaryStories, PlacedBelowTheMainStoryInKindThenTargetOrder) {
  const model::DecodeResult result = decode_parts({
      {"word/document.xml", document_xml(para("body one") + para("body two"))},
      {"word/_rels/document.xml.rels", rels({{"rId9", "header", "header2.xml"},
                                             {"rId3", "header", "header1.xml"},
                                             {"rId1", "comments", "comments.xml"},
                                             {"rId2", "footer", "footer1.xml"},
                                             {"rId4", "footnotes", "footnotes.xml"},
                                             {"rId5", "endnotes", "endnotes.xml"},
                                             {"rId6", "styles", "document.xml"},
                                             {"rId7", "settings", "document.xml"}})},
      {"word/header1.xml", story("hdr", para("header one"))},
      {"word/header2.xml", story("hdr", para("header two"))},
      {"word/footer1.xml", story("ftr", para("footer"))},
      {"word/footnotes.xml",
       story("footnotes", "<w:footnote w:id=\"1\">" + para("note") + "</w:footnote>")},
      {"word/endnotes.xml",
       story("endnotes", "<w:endnote w:id=\"2\">" + para("end") + "</w:endnote>")},
      {"word/comments.xml",
       story("comments", "<w:comment w:id=\"0\">" + para("remark") + "</w:comment>")},
  });
  EXPECT_EQ(describe_all(result.primitives),
            (std::vector<std::string>{"p0 y0.00 'body one' Para", "p0 y0.02 'body two' Para",
                                      "p0 y1.03 'header one' PgHdr Para",
                                      "p0 y2.05 'header two' PgHdr Para",
                                      "p0 y3.07 'footer' PgFtr Para", "p0 y4.09 'note' Fn(1) Para",
                                      "p0 y5.11 'end' Fn(2) Para", "p0 y6.13 'remark' Side Para"}));
  // 1.0 below the lowest box of the main story's last page (0.02 + 0.015), then 1.0 below where
  // each story ended.
  EXPECT_NEAR(result.primitives[2].bbox.y, 1.035f, 1e-5);
  // header one leaves the cursor at 1.035 + 0.02, the step each paragraph advances as between
  // "body one" and "body two". Adding 1.0 gives 2.055.
  EXPECT_NEAR(result.primitives[3].bbox.y, 2.055f, 1e-5);
  EXPECT_EQ(story_warnings(result), std::vector<std::string>{});
  // Every story stays on page 0, so there is one page.
  EXPECT_EQ(result.metadata.page_count, 1u);
}

TEST(DocxSecondaryStories, StartOnTheLastPageAndRaiseThePageCount) {
  const std::string page_break = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  // With an empty main story there are no primitives, so the start is page 0 and y 0 + 1.0, which
  // puts the header at y1.00.
  const model::DecodeResult empty_main = decode_parts({
      {"word/document.xml", document_xml("")},
      {"word/_rels/document.xml.rels", rels({{"rId1", "header", "header1.xml"}})},
      {"word/header1.xml", story("hdr", para("only header"))},
  });
  EXPECT_EQ(describe_all(empty_main.primitives),
            std::vector<std::string>{"p0 y1.00 'only header' PgHdr Para"});

  std::string footer_pages;
  for (int index = 0; index < 6; ++index)
    footer_pages += page_break;
  const model::DecodeResult result = decode_parts({
      {"word/document.xml", document_xml(para("p0") + page_break + page_break + para("last"))},
      {"word/_rels/document.xml.rels", rels({{"rId1", "footer", "footer1.xml"}})},
      {"word/footer1.xml", story("ftr", footer_pages + para("far footer"))},
  });
  // The main story ends on page 2 (two breaks): the footer starts there and its own six breaks
  // carry its last paragraph to page 8 (each break paragraph still steps the cursor).
  EXPECT_EQ(describe_all(result.primitives),
            (std::vector<std::string>{"p0 y0.00 'p0' Para", "p2 y0.02 'last' Para",
                                      "p8 y0.02 'far footer' PgFtr Para"}));
  // Pages are numbered from 0, so the footer's page 8 raises the page count to 9.
  EXPECT_EQ(result.metadata.page_count, 9u);
  // The pages come from page breaks, so the pagination basis is ExplicitBreaks.
  EXPECT_EQ(result.metadata.pagination.basis, model::PaginationBasis::ExplicitBreaks);
}

TEST(DocxSecondaryStories, StoriesUseTheirOwnRelationshipsAndMissingPartsAreSummarised) {
  // Only the PNG file signature; the test expects one image from it.
  std::string png = "\x89PNG\r\n\x1a\n";
  const model::DecodeResult result = decode_parts({
      {"word/document.xml", document_xml(para("body"))},
      {"word/_rels/document.xml.rels", rels({{"rId1", "header", "header1.xml"},
                                             {"rId2", "footer", "footer1.xml"},
                                             {"rId3", "footer", "footer2.xml"}})},
      {"word/header1.xml",
       story("hdr",
             "<w:p><w:r><w:drawing><wp:docPr descr=\"logo\"/><a:blip r:embed=\"rIdLogo\"/>"
             "</w:drawing></w:r></w:p>")},
      {"word/_rels/header1.xml.rels", rels({{"rIdLogo", "image", "media/logo.png"}})},
      {"word/media/logo.png", png},
  });
  // rIdLogo resolves only through header1.xml.rels, the header's own relationships; the main
  // part's list has no such id.
  EXPECT_EQ(describe_all(result.primitives),
            (std::vector<std::string>{"p0 y0.00 'body' Para", "p0 y1.01 img[logo] PgHdr Para"}));
  ASSERT_EQ(result.images.size(), 1u);
  EXPECT_EQ(result.images[0].alt_text, "logo");
  // Each missing footer gives its own warning, then one summary for the footer label because its
  // tally reached 2. The header is present and adds nothing.
  EXPECT_EQ(story_warnings(result),
            (std::vector<std::string>{
                "MissingPart: Secondary DOCX part missing: word/footer1.xml",
                "MissingPart: Secondary DOCX part missing: word/footer2.xml",
                "MissingPart: DOCX package references 2 missing footer parts; related secondary "
                "story content could not be decoded"}));
}

TEST(DocxSecondaryStories, AStoryAimedAtTheMainPartIsNotReadAgain) {
  // "document.xml" and "../word/./document.xml" both resolve to word/document.xml, so the two
  // relationships form one part. Its first relationship in story order is the header rId2, ahead
  // of the comments, and the warning names it with the count of 2.
  const model::DecodeResult result = decode_parts({
      {"word/document.xml", document_xml(para("body"))},
      {"word/_rels/document.xml.rels", rels({{"rId1", "comments", "document.xml"},
                                             {"rId2", "header", "../word/./document.xml"},
                                             {"rId3", "footer", "footer1.xml"}})},
      {"word/footer1.xml", story("ftr", para("footer"))},
  });
  // The footer sits 1.0 below the body because no story was read in between.
  EXPECT_EQ(describe_all(result.primitives),
            (std::vector<std::string>{"p0 y0.00 'body' Para", "p0 y1.01 'footer' PgFtr Para"}));
  EXPECT_EQ(story_warnings(result),
            (std::vector<std::string>{
                "UnresolvedRelationship: DOCX header relationship rId2 points at word/document.xml, "
                "the main document part already read as the body; it is not read again (2 "
                "relationships name it)"}));
}

// A part named by many relationships is read once, for the first in story order, and its content
// comes once: a header named a thousand times is one header, not a thousand.
TEST(DocxSecondaryStories, APartNamedByManyRelationshipsIsReadOnce) {
  struct Case {
    std::string name;
    std::vector<Rel> relationships;
    std::vector<std::string> primitives;
    std::vector<std::string> warnings;
  };
  // Every case reads the same set of parts; a part that no relationship names is not read.
  const std::string note =
      story("footnotes", "<w:footnote w:id=\"1\">" + para("note") + "</w:footnote>");
  // In the first case "./header1.xml" sorts before "header1.xml", so rId3 is first by target. In
  // the second, header ranks before footer, so rId2 wins. For the missing part, the duplicate
  // warning comes before the missing-part warning. No footer summary follows, because one part is
  // missing, not two.
  const std::vector<Case> cases = {
      {"one header three times",
       {{"rId7", "header", "header1.xml"},
        {"rId2", "header", "header1.xml"},
        {"rId3", "header", "./header1.xml"},
        {"rId4", "footer", "footer1.xml"}},
       {"p0 y0.00 'body' Para", "p0 y1.01 'head' PgHdr Para", "p0 y2.03 'foot' PgFtr Para"},
       {"UnexpectedStructure: DOCX story part word/header1.xml is named by 3 relationships; it is "
        "read once, as the header of relationship rId3"}},
      {"a header named as a footer too",
       {{"rId1", "footer", "header1.xml"}, {"rId2", "header", "header1.xml"}},
       {"p0 y0.00 'body' Para", "p0 y1.01 'head' PgHdr Para"},
       {"UnexpectedStructure: DOCX story part word/header1.xml is named by 2 relationships; it is "
        "read once, as the header of relationship rId2"}},
      {"notes twice",
       {{"rId1", "footnotes", "footnotes.xml"}, {"rId2", "footnotes", "footnotes.xml"}},
       {"p0 y0.00 'body' Para", "p0 y1.01 'note' Fn(1) Para"},
       {"UnexpectedStructure: DOCX story part word/footnotes.xml is named by 2 relationships; it "
        "is read once, as the footnotes of relationship rId1"}},
      {"a missing part twice",
       {{"rId1", "footer", "gone.xml"}, {"rId2", "footer", "gone.xml"}},
       {"p0 y0.00 'body' Para"},
       {"UnexpectedStructure: DOCX story part word/gone.xml is named by 2 relationships; it is "
        "read once, as the footer of relationship rId1",
        "MissingPart: Secondary DOCX part missing: word/gone.xml"}},
  };
  for (const Case& test : cases) {
    // Labels each failure with the case name.
    SCOPED_TRACE(test.name);
    const model::DecodeResult result = decode_parts({
        {"word/document.xml", document_xml(para("body"))},
        {"word/_rels/document.xml.rels", rels(test.relationships)},
        {"word/header1.xml", story("hdr", para("head"))},
        {"word/footer1.xml", story("ftr", para("foot"))},
        {"word/footnotes.xml", note},
    });
    EXPECT_EQ(describe_all(result.primitives), test.primitives);
    EXPECT_EQ(story_warnings(result), test.warnings);
  }
}

// The header is cut off mid-tag yet keeps the paragraph parsed before the error. The footer closes
// with the wrong end tag and yields nothing.
TEST(DocxSecondaryStories, MalformedStoriesAreCounted) {
  const model::DecodeResult result = decode_parts({
      {"word/document.xml", document_xml(para("body"))},
      {"word/_rels/document.xml.rels",
       rels({{"rId1", "header", "header1.xml"}, {"rId2", "footer", "footer1.xml"}})},
      {"word/header1.xml", "<w:hdr>" + para("kept") + "<w:p"},
      {"word/footer1.xml", "<w:ftr></w:hdr>"},
  });
  EXPECT_EQ(describe_all(result.primitives),
            (std::vector<std::string>{"p0 y0.00 'body' Para", "p0 y1.01 'kept' PgHdr Para"}));
  const std::vector<std::string> warnings = story_warnings(result);
  // One parse warning per story, with the page prefix, then a package summary with their count of
  // 2.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_TRUE(
      warnings[0].starts_with("[p0] UnexpectedStructure: DOCX header story XML parse error"))
      << warnings[0];
  EXPECT_TRUE(
      warnings[1].starts_with("[p0] UnexpectedStructure: DOCX footer story XML parse error"))
      << warnings[1];
  EXPECT_EQ(warnings[2],
            "UnexpectedStructure: DOCX package contains 2 malformed secondary story XML parts; "
            "inspect story-level XML parse warnings for detail");
}

}  // namespace
}  // namespace kivo::formats::docx::decode
