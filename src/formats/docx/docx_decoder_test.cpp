/*
 * Tests the DOCX decoder end to end on packages built in memory with the ZIP writer. It covers the
 * page-count decision table and its warnings, page counts at open compared with after decode, the
 * alternate main part with its own relationship part, the errors that fail a document, a main part
 * whose CRC no longer matches, and image placement with package summary warnings. Small helpers
 * build relationship XML, docProps/app.xml, and bodies holding a chosen number of rendered markers
 * or page breaks.
 */
#include "formats/docx/docx_decoder.hpp"

#include <gtest/gtest.h>

#include "formats/docx/body/walk_test_support.hpp"
#include "formats/docx/decode/pagination.hpp"
#include "formats/zip/zip_writer.hpp"

namespace kivo::formats::docx {
namespace {

using body::testing::describe_all;
using body::testing::document_xml;
using body::testing::para;
using body::testing::warning_texts;
using model::PaginationBasis;

constexpr std::string_view kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr std::string_view kLinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Entries are written in the order given. If the write fails, the result is an empty byte vector.
std::vector<std::byte> package(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::vector<zip::ZipEntrySpec> entries;
  for (const auto& [name, content] : parts)
    entries.emplace_back(name, content);
  return zip::write_zip(entries).value_or(std::vector<std::byte>{});
}

// Each tuple is an id, a type, a target and an external flag. The flag adds TargetMode="External".
std::string rels(
    const std::vector<std::tuple<std::string, std::string_view, std::string, bool>>& list) {
  std::string xml = "<Relationships>";
  for (const auto& [id, type, target, external] : list) {
    xml += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(type) + "\" Target=\"" + target +
           "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
  }
  return xml + "</Relationships>";
}

std::string app_pages(int pages) {
  return "<Properties><Pages>" + std::to_string(pages) + "</Pages></Properties>";
}

// One paragraph per marker, each holding a lastRenderedPageBreak followed by text.
std::string rendered_markers(int markers) {
  std::string body;
  for (int index = 0; index < markers; ++index)
    body += "<w:p><w:r><w:lastRenderedPageBreak/><w:t>m</w:t></w:r></w:p>";
  return body;
}

// A first paragraph, then one paragraph per break, each opening with a page break. So n breaks put
// the body walk's last text on page index n.
std::string page_breaks(int breaks) {
  std::string body = para("first");
  for (int index = 0; index < breaks; ++index)
    body += "<w:p><w:r><w:br w:type=\"page\"/><w:t>next</w:t></w:r></w:p>";
  return body;
}

TEST(DocxPageCount, DecisionAndWarning) {
  struct Case {
    const char* name;
    decode::PageCountSources sources;
    uint32_t pages;
    PaginationBasis basis;
    std::optional<std::string> warning;
  };
  // Sources are given as app, rendered and explicit counts. The cases show that the larger of app
  // and rendered wins, that rendered wins a tie with either of the other two, and that no sources
  // at all fall back to 1 page.
  const Case cases[] = {
      {"nothing", {}, 1, PaginationBasis::FallbackDefault, std::nullopt},
      {"app above rendered",
       {5, 3, std::nullopt},
       5,
       PaginationBasis::ApplicationMetadata,
       "DOCX page count uses docProps/app.xml estimate (5) rather than rendered pagination"},
      {"rendered equal to app",
       {4, 4, std::nullopt},
       4,
       PaginationBasis::RenderedPageBreakMarkers,
       "DOCX page count uses w:lastRenderedPageBreak markers (4) rather than true rendered "
       "pagination"},
      {"rendered above app",
       {4, 6, std::nullopt},
       6,
       PaginationBasis::RenderedPageBreakMarkers,
       "DOCX page count uses w:lastRenderedPageBreak markers (6) while docProps/app.xml reports 4"},
      {"rendered wins a tie with explicit",
       {std::nullopt, 3, 3},
       3,
       PaginationBasis::RenderedPageBreakMarkers,
       "DOCX page count uses w:lastRenderedPageBreak markers (3) rather than true rendered "
       "pagination"},
      {"explicit only",
       {std::nullopt, std::nullopt, 4},
       4,
       PaginationBasis::ExplicitBreaks,
       "DOCX page count (4) was inferred from explicit page breaks only"},
  };
  for (const Case& c : cases) {
    const decode::PageCountDecision decision = decode::decide_page_count(c.sources);
    EXPECT_EQ(decision.page_count, c.pages) << c.name;
    EXPECT_EQ(decision.provenance.basis, c.basis) << c.name;
    // Every decision is marked Estimated, whichever basis it uses.
    EXPECT_EQ(decision.provenance.origin, model::ValueOrigin::Estimated) << c.name;
    EXPECT_EQ(decode::docx_pagination_warning(decision, c.sources), c.warning) << c.name;
  }
}

TEST(DocxDecoder, PageCountAtOpenAndAfterDecode) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;
    uint32_t pages_at_open;
    uint32_t pages_after_decode;
    PaginationBasis basis_after_decode;
  };
  // Three breaks give 4 pages both at open and after decode. The last case writes the break with a
  // closing tag: the scan counts it, while the walk stays on page 0, so decode falls back to the
  // scan's 2.
  const Case cases[] = {
      {"one page of text",
       {{"word/document.xml", document_xml(para("text"))}},
       1,
       1,
       PaginationBasis::FallbackDefault},
      {"app says 5, two markers",
       {{"word/document.xml", document_xml(rendered_markers(2))},
        {"docProps/app.xml", app_pages(5)}},
       5,
       5,
       PaginationBasis::ApplicationMetadata},
      {"the walk ends on page index 3",
       {{"word/document.xml", document_xml(page_breaks(3))}},
       4,
       4,
       PaginationBasis::ExplicitBreaks},
      {"the scan counts a break the walk does not",
       {{"word/document.xml",
         document_xml(para("a") + "<w:p><w:r><w:br w:type=\"page\"></w:br></w:r></w:p>")}},
       2,
       2,
       PaginationBasis::ExplicitBreaks},
  };
  const DocxDecoder decoder;
  for (const Case& c : cases) {
    const std::vector<std::byte> bytes = package(c.parts);
    Result<model::DocumentMetadata> metadata = decoder.metadata(bytes);
    ASSERT_TRUE(metadata.ok()) << c.name;
    EXPECT_EQ(metadata->page_count, c.pages_at_open) << c.name;
    EXPECT_EQ(metadata->format, model::DocumentFormat::Docx) << c.name;
    EXPECT_EQ(metadata->file_size, bytes.size()) << c.name;
    Result<model::DecodeResult> decoded = decoder.decode(bytes);
    ASSERT_TRUE(decoded.ok()) << c.name;
    EXPECT_EQ(decoded->metadata.page_count, c.pages_after_decode) << c.name;
    EXPECT_EQ(decoded->metadata.pagination.basis, c.basis_after_decode) << c.name;
    // Every case has body text, so the walk always emits at least one primitive.
    EXPECT_FALSE(decoded->primitives.empty()) << c.name;
  }
}

TEST(DocxDecoder, AlternateMainPartUsesItsOwnRelationships) {
  // Only the alternate main part exists, and the hyperlink's id resolves through
  // document2.xml.rels, not document.xml.rels.
  const std::vector<std::byte> bytes = package({
      {"word/document2.xml",
       document_xml(
           "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>")},
      {"word/_rels/document2.xml.rels", rels({{"rId1", kLinkType, "https://example.org/", true}})},
  });
  Result<model::DecodeResult> decoded = DocxDecoder().decode(bytes);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(describe_all(decoded->primitives),
            std::vector<std::string>{"p0 y0.00 'site' Para Link(https://example.org/|site)"});
  // Without numbering.xml or docProps/app.xml, the only warning is for the missing styles part.
  EXPECT_EQ(warning_texts(decoded->warnings),
            std::vector<std::string>{"MissingPart: Optional style part missing: word/styles.xml. "
                                     "Paragraphs will use decoder defaults."});
}

TEST(DocxDecoder, FatalErrors) {
  const DocxDecoder decoder;
  // Two bytes that are not an archive.
  const std::vector<std::byte> not_zip = {std::byte{'h'}, std::byte{'i'}};
  Result<model::DocumentMetadata> metadata = decoder.metadata(not_zip);
  ASSERT_FALSE(metadata.ok());
  EXPECT_TRUE(metadata.error().message().starts_with("ZIP error: ")) << metadata.error().message();
  Result<model::DecodeResult> decoded = decoder.decode(not_zip);
  ASSERT_FALSE(decoded.ok());
  EXPECT_TRUE(decoded.error().message().starts_with("ZIP error: "));

  // An archive with no main part: metadata reports UnsupportedFormat, while decode reports
  // MissingPart.
  const std::vector<std::byte> no_main = package({{"word/styles.xml", "<w:styles/>"}});
  EXPECT_EQ(decoder.metadata(no_main).error().message(),
            "Unsupported format: ZIP archive does not contain word/document.xml");
  EXPECT_EQ(decoder.decode(no_main).error().message(), "Missing required part: word/document.xml");
}

TEST(DocxDecoder, UnreadableMainPartLeavesAnEmptyBodyWithAWarning) {
  // A stored main part whose bytes no longer match its CRC; the footer part still reads.
  std::vector<zip::ZipEntrySpec> entries(3);
  entries[0] = zip::ZipEntrySpec("word/document.xml", document_xml(para("DAMAGED")));
  // Stored rather than deflated, so the text appears verbatim in the archive bytes and can be
  // altered in place.
  entries[0].deflate = false;
  entries[1] = zip::ZipEntrySpec(
      "word/_rels/document.xml.rels",
      rels({{"rIdF", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer",
             "footer1.xml", false}}));
  entries[2] = zip::ZipEntrySpec(
      "word/footer1.xml",
      "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
          para("foot") + "</w:ftr>");
  std::vector<std::byte> bytes = zip::write_zip(entries).value();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Changing one letter in place keeps the size but breaks the entry's CRC check.
  bytes[text.find("DAMAGED")] = std::byte{'d'};

  Result<model::DecodeResult> decoded = DocxDecoder().decode(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  // The one remaining primitive comes from the footer, which is decoded even though the body is
  // missing.
  EXPECT_EQ(describe_all(decoded->primitives).size(), 1u);
  const std::vector<std::string> warnings = warning_texts(decoded->warnings);
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& warning) {
                            return warning.starts_with(
                                "MissingPart: Main document part word/document.xml could not be "
                                "read; the document body is missing: ");
                          }),
            1)
      << testing::PrintToString(warnings);
}

TEST(DocxDecoder, ImagesAndPackageSummaries) {
  // Bytes that begin with the PNG signature, enough for the format to be detected.
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string(16, '\0');
  const std::string drawing =
      "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"p\" descr=\"Sales chart\"/>"
      "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/>"
      "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  // Three image relationships but only one payload, so two are missing, and the counter of 2
  // produces the MissingMedia summary. The broken header relationship part sets its own counter to
  // 1.
  const std::vector<std::byte> bytes = package({
      {"word/document.xml", document_xml(drawing)},
      {"word/_rels/document.xml.rels",
       rels({{"rIdImg", kImageType, "media/image1.png", false},
             {"rIdGone1", kImageType, "media/gone1.png", false},
             {"rIdGone2", kImageType, "media/gone2.png", false},
             {"rIdHeader",
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
              "header1.xml", false}})},
      {"word/media/image1.png", png},
      {"word/_rels/header1.xml.rels", "<Relationships><broken"},
      {"word/header1.xml", "<w:hdr/>"},
  });
  Result<model::DecodeResult> decoded = DocxDecoder().decode(bytes);
  ASSERT_TRUE(decoded.ok());
  ASSERT_EQ(decoded->images.size(), 1u);
  EXPECT_EQ(decoded->images[0].format, model::ImageFormat::Png);
  EXPECT_EQ(decoded->images[0].alt_text, "Sales chart");
  EXPECT_EQ(decoded->images[0].data.size(), png.size());
  EXPECT_FLOAT_EQ(decoded->images[0].bbox.width, 0.8f);
  const std::vector<std::string> warnings = warning_texts(decoded->warnings);
  // One malformed relationship part stands alone: its own warning, and a counter of 1 gives no
  // summary.
  EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                         [](const std::string& text) {
                           return text.starts_with(
                               "MalformedContent: XML parse error in word/_rels/header1.xml.rels");
                         }),
            warnings.end());
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& text) {
                            return text.find("malformed relationship parts") != std::string::npos;
                          }),
            0);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "MissingMedia: DOCX package contains 2 missing media payloads referenced by "
                      "relationship parts"),
            warnings.end());
}

}  // namespace
}  // namespace kivo::formats::docx
