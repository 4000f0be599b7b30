/*
 * Tests the package readers of rels.cpp against archives built in memory. They cover entry reads
 * under a tight decompression limit, relationship parsing with odd attribute forms, media
 * collection and target resolution, the app.xml page count, and page-break counting in the main
 * part. Relationship parts are written through small string helpers. Each test checks the returned
 * values together with the warning texts and issue counters they produce.
 */
#include "formats/docx/rels.hpp"

#include <gtest/gtest.h>

#include "formats/docx/package_test_support.hpp"

namespace kivo::formats::docx::rels {
namespace {

using testing::TestPackage;
using testing::texts;
using types::RelType;

// The relationship part of the main document; one test reads it while it is absent.
constexpr std::string_view kRelsPath = "word/_rels/document.xml.rels";
// The full image relationship URI, which from_uri maps to Kind::Image.
constexpr const char* kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Wraps relationship elements in a Relationships root with an XML declaration, as a package part
// is written.
std::string rels_xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// `extra` is appended inside the tag, for example to add a TargetMode.
std::string image_rel(const std::string& id, const std::string& target,
                      const std::string& extra = "") {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kImageType + "\" Target=\"" + target + "\"" +
         extra + "/>";
}

// The span borrows `text`, so callers pass strings or literals that outlive the parse call.
std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

TEST(DocxRels, ReadZipEntryTellsMissingFromReadFailure) {
  // The second entry is 5000 zero bytes against a 4096-byte entry limit, so reading it fails with
  // an I/O error rather than a missing-part error.
  std::vector<zip::ZipEntrySpec> entries(2);
  entries[0].name = "word/document.xml";
  entries[0].data = "<w:document/>";
  entries[1].name = "word/big.xml";
  entries[1].zero_bytes = 5000;
  TestPackage package(entries,
                      zip::ZipLimits{.max_entry_bytes = 4096, .max_archive_bytes = 1 << 20});

  auto document = read_zip_entry(package.archive(), "word/document.xml");
  ASSERT_TRUE(document.ok());
  // "<w:document/>" is 13 bytes.
  EXPECT_EQ(document.value().size(), 13u);

  auto missing = read_zip_entry(package.archive(), "word/styles.xml");
  ASSERT_FALSE(missing.ok());
  // word/styles.xml is not in the archive, so the error names that entry as a missing part.
  EXPECT_EQ(missing.error().message(), "Missing required part: word/styles.xml");

  auto too_big = read_zip_entry(package.archive(), "word/big.xml");
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error().message(),
            "I/O error: entry exceeds the decompression limit of 4096 bytes");
}

// A picture that inflates past the budget is not inflated to find its format: only its first
// bytes are read, and whether it fits is decided once the text is read (decode/pictures.hpp).
TEST(DocxRels, ZipBombPictureIsNotInflated) {
  std::vector<zip::ZipEntrySpec> entries(2);
  entries[0].name = "word/media/image1.png";
  // 64 MiB of zeros, far over the 1 MiB entry limit.
  entries[0].zero_bytes = uint64_t{64} << 20;
  entries[1].name = kRelsPath;
  entries[1].data = rels_xml(image_rel("rId1", "media/image1.png"));
  TestPackage package(entries,
                      zip::ZipLimits{.max_entry_bytes = 1 << 20, .max_archive_bytes = 4 << 20});
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
  const auto relationships = parse_rels(package.archive(), kRelsPath, warnings, true, counts);
  // Taken after parse_rels so only collect_media's reads are measured; the 16-byte bound matches
  // kFormatPrefixBytes.
  const uint64_t before = package.archive().bytes_decompressed();
  const auto media =
      collect_media(package.archive(), "word/document.xml", relationships, warnings, counts);
  EXPECT_LE(package.archive().bytes_decompressed() - before, 16u);
  // Zero bytes match no known format, so the payload is kept as Unknown without a warning.
  EXPECT_EQ(media.at("rId1"),
            (types::MediaPayload{"word/media/image1.png", model::ImageFormat::Unknown}));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(counts.missing_media_payloads, 0u);
}

TEST(DocxRels, ParseRels) {
  // The elements cover a Relationship written with start and end tags, an upper-case EXTERNAL mode
  // with an escaped ampersand, and a repeated rId3. They also cover a capitalised Image type with
  // two Target attributes, an empty Id and a missing Id, a prefixed element with prefixed
  // attributes, and an element that is not Relationship.
  const std::string body =
      "<Relationship Id=\"rId1\" Type=\"http://x/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\">"
      "</Relationship>"  // start and end tags count like an empty element
      "<Relationship Id=\"rId2\" Type=\"http://x/relationships/hyperlink\" "
      "Target=\"https://a.example/?q=1&amp;r=2\" "
      "TargetMode=\"EXTERNAL\"/>"
      "<Relationship Id=\"rId3\" Type=\"urn:x/footnotes\" Target=\"old.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"urn:x/endnotes\" Target=\"endnotes.xml\"/>"  // the later one wins
      "<Relationship Id=\"rId4\" Type=\"http://x/relationships/Image\" Target=\"a.png\" "
      "Target=\"b.png\"/>"
      "<Relationship Id=\"\" Type=\"http://x/image\" Target=\"ignored.png\"/>"
      "<Relationship Type=\"http://x/image\" Target=\"ignored.png\"/>"
      "<pkg:Relationship pkg:Id=\"rId5\" Target=\"t.xml\" x:Target=\"u.xml\"/>"
      "<Other Id=\"rId6\" Type=\"http://x/image\"/>";
  TestPackage package({{std::string(kRelsPath), rels_xml(body)}});
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
  const auto relationships = parse_rels(package.archive(), kRelsPath, warnings, true, counts);
  EXPECT_TRUE(warnings.empty());
  // Only rId1 to rId5 remain: the empty and missing Ids and the Other element are dropped.
  ASSERT_EQ(relationships.size(), 5u);
  EXPECT_EQ(relationships.at("rId1"),
            (types::Relationship{RelType{RelType::Kind::Styles, {}}, "styles.xml", false}));
  EXPECT_EQ(relationships.at("rId2"), (types::Relationship{RelType{RelType::Kind::Hyperlink, {}},
                                                           "https://a.example/?q=1&r=2", true}));
  EXPECT_EQ(relationships.at("rId3").rel_type.kind, RelType::Kind::Endnotes);
  // "Image" with a capital letter is not the image type, so the kind is Other and the URI is kept;
  // of the two Target attributes the first value is expected.
  EXPECT_EQ(relationships.at("rId4"),
            (types::Relationship{RelType{RelType::Kind::Other, "http://x/relationships/Image"},
                                 "a.png", false}));
  // rId5 has no Type, so it is Other with an empty URI, and the prefixed x:Target read after
  // Target gives its target.
  EXPECT_EQ(relationships.at("rId5"),
            (types::Relationship{RelType{RelType::Kind::Other, ""}, "u.xml", false}));
}

TEST(DocxRels, RelTypeFromUri) {
  // The cases expect the kind to follow the last segment after a slash, matched case-sensitively,
  // so a bare "image", "x/Image" and the empty string are all Other.
  const std::vector<std::pair<std::string, RelType::Kind>> cases = {
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
       RelType::Kind::Image},
      {"http://purl.oclc.org/ooxml/officeDocument/relationships/header", RelType::Kind::Header},
      {"anything/footer", RelType::Kind::Footer},
      {"/footnotes", RelType::Kind::Footnotes},
      {"x/comments", RelType::Kind::Comments},
      {"x/numbering", RelType::Kind::Numbering},
      {"x/Image", RelType::Kind::Other},
      {"image", RelType::Kind::Other},
      {"", RelType::Kind::Other},
  };
  for (const auto& [uri, kind] : cases)
    EXPECT_EQ(RelType::from_uri(uri).kind, kind) << uri;
  // An Other kind keeps the original URI text.
  EXPECT_EQ(RelType::from_uri("x/Image").other_uri, "x/Image");
}

TEST(DocxRels, MissingAndMalformedRelationshipParts) {
  // The header part holds one good relationship and a second whose start tag is closed by a
  // mismatched end tag.
  TestPackage package(
      {{"word/_rels/header1.xml.rels",
        rels_xml(image_rel("rId1", "media/a.png") + "<Relationship Id=\"rId2\"></Wrong>")}});
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
  // The document part is absent and warn_when_missing is true, so this warns but counts nothing.
  EXPECT_TRUE(parse_rels(package.archive(), kRelsPath, warnings, true, counts).empty());
  // Absent again, but with warn_when_missing false no warning is added.
  EXPECT_TRUE(parse_rels(package.archive(), "word/_rels/footer1.xml.rels", warnings, false, counts)
                  .empty());
  const auto partial =
      parse_rels(package.archive(), "word/_rels/header1.xml.rels", warnings, false, counts);
  EXPECT_EQ(partial.size(), 2u);  // both relationships were read before the error
  // One MissingPart warning for the document part, then one MalformedContent warning for the
  // header part, in call order.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(model::to_string(warnings[0]),
            "MissingPart: Relationship part missing: word/_rels/document.xml.rels");
  EXPECT_TRUE(model::to_string(warnings[1])
                  .starts_with("MalformedContent: XML parse error in word/_rels/header1.xml.rels: "
                               "end tag </Wrong> does not match"));
  // Only the malformed part counts; a missing relationship part has no counter.
  EXPECT_EQ(counts.malformed_relationship_parts, 1u);
}

TEST(DocxRels, CollectMediaResolvesTargets) {
  // rId1 to rId3 resolve to stored entries three ways: relative, rooted at the package, and one
  // folder up. rId4 and rId0 point to absent entries; rId5 is external and rId6 is not an image,
  // so neither is looked up.
  const std::string body =
      image_rel("rId1", "media/image1.png") + image_rel("rId2", "/word/media/image2.png") +
      image_rel("rId3", "../media/image3.png") + image_rel("rId4", "media/missing.png") +
      image_rel("rId5", "https://example.com/x.png", " TargetMode=\"External\"") +
      "<Relationship Id=\"rId6\" Type=\"urn:x/styles\" Target=\"styles.xml\"/>" +
      image_rel("rId0", "media/gone.png");
  TestPackage package({{std::string(kRelsPath), rels_xml(body)},
                       {"word/media/image1.png", "\x89PNG1"},
                       {"word/media/image2.png", "GIF89a"},
                       {"media/image3.png", "PNG3"},
                       {"word/styles.xml", "<styles/>"}});
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
  const auto relationships = parse_rels(package.archive(), kRelsPath, warnings, true, counts);
  const auto media =
      collect_media(package.archive(), "word/document.xml", relationships, warnings, counts);
  // Three payloads are found; the two absent ones only warn.
  ASSERT_EQ(media.size(), 3u);
  EXPECT_EQ(media.at("rId1"),
            (types::MediaPayload{"word/media/image1.png", model::ImageFormat::Png}));
  EXPECT_EQ(media.at("rId2"),
            (types::MediaPayload{"word/media/image2.png", model::ImageFormat::Gif}));
  // From word/document.xml, ../media/image3.png resolves to media/image3.png, and its bytes match
  // no known format.
  EXPECT_EQ(media.at("rId3"),
            (types::MediaPayload{"media/image3.png", model::ImageFormat::Unknown}));
  // rId0 warns before rId4 because collect_media sorts the ids as text.
  EXPECT_EQ(texts(warnings),
            (std::vector<std::string>{
                "MissingMedia: Media not found in ZIP: word/media/gone.png (rel rId0)",
                "MissingMedia: Media not found in ZIP: word/media/missing.png (rel rId4)"}));
  EXPECT_EQ(counts.missing_media_payloads, 2u);
}

TEST(DocxRels, AppPageCount) {
  auto app = [](const std::string& body) {
    return "<Properties xmlns=\"x\">" + body + "</Properties>";
  };
  // Spaces around the number are trimmed, 0 gives none and a leading plus is accepted. The first
  // Pages decides even when a later one is valid, and a prefixed ep:Pages matches by local name. A
  // self-closing Pages yields no text, 4294967296 is one past the uint32_t maximum and gives none,
  // CDATA text is read, and a part without Pages gives none.
  const std::vector<std::pair<std::string, std::optional<uint32_t>>> cases = {
      {app("<Pages> 12 </Pages>"), 12u},
      {app("<Pages>0</Pages>"), std::nullopt},
      {app("<Pages>+7</Pages>"), 7u},
      {app("<Pages>x</Pages><Pages>5</Pages>"), std::nullopt},
      {app("<ep:Pages>3</ep:Pages>"), 3u},
      {app("<Pages><b>4</b></Pages>"), std::nullopt},  // a child start tag clears the flag
      {app("<Pages/><Words>9</Words>"), std::nullopt},
      {app("<Pages>4294967296</Pages>"), std::nullopt},
      {app("<Pages><![CDATA[8]]></Pages>"), 8u},
      {app("<Template>Normal</Template>"), std::nullopt},
  };
  for (const auto& [xml, expected] : cases) {
    // A new package per case, since each TestPackage owns its bytes.
    TestPackage package({{"docProps/app.xml", xml}});
    const AppPageCount count = read_app_page_count(package.archive());
    EXPECT_EQ(count.pages, expected) << xml;
    EXPECT_EQ(count.error, std::nullopt) << xml;
  }
  TestPackage missing(testing::Parts{{"word/document.xml", "<w:document/>"}});
  EXPECT_EQ(read_app_page_count(missing.archive()).pages, std::nullopt);
  EXPECT_EQ(read_app_page_count(missing.archive()).error, std::nullopt);

  // An unclosed Pages reaches the end without text, giving neither a count nor an error.
  TestPackage broken(testing::Parts{{"docProps/app.xml", "<Properties><Pages>"}});
  EXPECT_EQ(read_app_page_count(broken.archive()).error,
            std::nullopt);  // open elements at the end are fine
  // Input cut off inside a tag is a tokenizer error, reported through `error`.
  TestPackage truncated(testing::Parts{{"docProps/app.xml", "<Properties><Pag"}});
  const AppPageCount failed = read_app_page_count(truncated.archive());
  ASSERT_TRUE(failed.error.has_value());
  EXPECT_TRUE(failed.error->starts_with(
      "Failed to parse docProps/app.xml: unexpected end of input inside tag"));
}

TEST(DocxRels, DocumentPageCounts) {
  // Three page breaks (in a run, inside a table cell, and written with start and end tags) plus a
  // plain br and a column br; only the three count, giving 4 pages and no marker count.
  const std::string breaks =
      "<w:document><w:body><w:p><w:r><w:br w:type=\"page\"/><w:br/><w:br "
      "w:type=\"column\"/></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:br w:type=\"page\"></w:br></w:r></w:p></w:body></w:document>";
  auto counts = parse_document_page_counts(bytes_of(breaks));
  ASSERT_TRUE(counts.ok());
  EXPECT_EQ(counts.value(), (types::DocumentPageCounts{std::nullopt, 4u}));

  // Two rendered markers give 3 pages and leave the explicit count empty.
  const std::string markers =
      "<w:document><w:p><w:r><w:lastRenderedPageBreak/><w:t>a</w:t></w:r></w:p>"
      "<w:p><w:r><w:lastRenderedPageBreak/></w:r></w:p></w:document>";
  counts = parse_document_page_counts(bytes_of(markers));
  ASSERT_TRUE(counts.ok());
  EXPECT_EQ(counts.value(), (types::DocumentPageCounts{3u, std::nullopt}));

  // No breaks or markers leave both counts empty.
  counts = parse_document_page_counts(bytes_of("<w:document><w:p/></w:document>"));
  ASSERT_TRUE(counts.ok());
  EXPECT_EQ(counts.value(), types::DocumentPageCounts{});

  // The mismatched end tag makes the whole call fail with an XML error, and the page break read
  // before it is not returned.
  counts = parse_document_page_counts(bytes_of("<w:document><w:br w:type=\"page\"/></w:body>"));
  ASSERT_FALSE(counts.ok());
  EXPECT_TRUE(
      counts.error().message().starts_with("XML parsing error: end tag </w:body> does not match"));
}

}  // namespace
}  // namespace kivo::formats::docx::rels
