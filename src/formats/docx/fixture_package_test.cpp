// The package readers over documents written by another producer (tests/fixtures/make_docx_fixtures.py).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/docx/numbering.hpp"
#include "formats/docx/rels.hpp"
#include "formats/docx/styles.hpp"
#include "formats/xml_utils.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/test_files.hpp"

namespace kivo::formats::docx {
namespace {

// Fixture names are looked up under the docx/ directory of the test files.
std::vector<std::byte> read_fixture(const char* name) {
  return kivo::testing::read_fixture(std::string("docx/") + name);
}

// The package readers are called directly here, without the decoder. Each one shares the same
// warning list and issue counts, so the final checks prove that none of them reported a problem.
TEST(DocxFixturePackage, ReadsAnOrdinaryDocument) {
  const std::vector<std::byte> bytes = read_fixture("python_docx_package.docx");
  auto opened = zip::ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok());
  zip::ZipArchive& archive = opened.value();
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;

  const auto relationships =
      rels::parse_rels(archive, "word/_rels/document.xml.rels", warnings, true, counts);
  // Relationship ids map to typed kinds, which lets styles and numbering be located by kind rather
  // than by file name.
  EXPECT_EQ(relationships.at("rId3").rel_type.kind, types::RelType::Kind::Styles);
  EXPECT_EQ(relationships.at("rId2").rel_type.kind, types::RelType::Kind::Numbering);
  const auto media =
      rels::collect_media(archive, "word/document.xml", relationships, warnings, counts);
  ASSERT_EQ(media.size(), 2u);
  for (const auto& [id, payload] : media) {
    EXPECT_EQ(payload.format, model::ImageFormat::Png) << id;
  }

  const auto styles = styles::parse_styles(archive, warnings, counts);
  const types::ResolvedStyle& heading = styles.at("Heading1");
  EXPECT_EQ(heading.name, "heading 1");
  EXPECT_EQ(heading.based_on, "Normal");
  EXPECT_EQ(heading.outline_lvl, 0);
  EXPECT_EQ(heading.bold, true);
  EXPECT_EQ(heading.sz, 28u);
  EXPECT_EQ(heading.color, "365F91");
  EXPECT_EQ(heading.font, std::nullopt);  // theme fonts only (asciiTheme is not ascii)
  EXPECT_EQ(styles.at("ListBullet").based_on, "Normal");

  const auto numbering = numbering::parse_numbering(archive, warnings, counts);
  // Numbering ids 1 and 9 at level 0 check both a bullet list and an ordered list.
  EXPECT_EQ(numbering::is_ordered(numbering, "1", 0), false);  // List Bullet
  EXPECT_EQ(numbering::is_ordered(numbering, "9", 0), true);
  EXPECT_TRUE(warnings.empty());
  // Every counter in DocxPackageIssueCounts stays at zero for this document.
  EXPECT_EQ(counts, types::DocxPackageIssueCounts{});

  // docProps/app.xml and the main-part scan are checked separately and disagree: 1 page against an
  // explicit-break count of 3, with no rendered count.
  EXPECT_EQ(rels::read_app_page_count(archive).pages, 1u);
  auto main_part = rels::read_zip_entry(archive, "word/document.xml");
  ASSERT_TRUE(main_part.ok());
  auto pages = rels::parse_document_page_counts(main_part.value());
  ASSERT_TRUE(pages.ok());
  EXPECT_EQ(pages.value(), (types::DocumentPageCounts{std::nullopt, 3u}));
}

// Absolute ("/word/media/...") and "../" picture targets resolve to their entries.
TEST(DocxFixturePackage, FindsMediaBehindAbsoluteAndParentTargets) {
  const std::vector<std::byte> bytes = read_fixture("absolute_media_target.docx");
  auto opened = zip::ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok());
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
  const auto relationships =
      rels::parse_rels(opened.value(), "word/_rels/document.xml.rels", warnings, true, counts);
  // Targets are kept as written in the relationship part, and only collect_media resolves them to
  // entries.
  EXPECT_EQ(relationships.at("rId9").target, "/word/media/image1.png");
  EXPECT_EQ(relationships.at("rId10").target, "../word/media/image2.png");
  const auto media =
      rels::collect_media(opened.value(), "word/document.xml", relationships, warnings, counts);
  EXPECT_EQ(media.size(), 2u);
  EXPECT_TRUE(media.contains("rId9"));
  EXPECT_TRUE(media.contains("rId10"));
  // No warnings, so neither target was reported as missing media.
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace kivo::formats::docx
