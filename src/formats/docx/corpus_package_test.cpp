// Real documents from the shared corpus: every XML part of every OOXML package tokenizes to the end,
// and the DOCX package readers run over every DOCX without package warnings they should not give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/docx/docx_decoder.hpp"
#include "model/test_files.hpp"
#include "formats/docx/numbering.hpp"
#include "formats/docx/rels.hpp"
#include "formats/docx/styles.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/zip/zip_archive.hpp"

namespace kivo::formats::docx {
namespace {

namespace fs = std::filesystem;

// Lists every file with the given extension found recursively under the corpus's office-docling
// directory. A root that is not a directory gives an empty list, which the tests below treat as no
// corpus and skip.
std::vector<fs::path> corpus_files(std::string_view extension) {
  std::vector<fs::path> files;
  // KIVO_CORPUS_DIR in the environment overrides the build's location (worktrees sit elsewhere).
  const char* override_dir = std::getenv("KIVO_CORPUS_DIR");
  const fs::path root =
      fs::path(override_dir != nullptr ? override_dir : KIVO_CORPUS_DIR) / "office-docling";
  std::error_code error;
  if (!fs::is_directory(root, error))
    return files;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file() && entry.path().extension() == extension)
      files.push_back(entry.path());
  }
  // Sorted so that files, and therefore failures, come in the same order whatever the filesystem's
  // directory order.
  std::sort(files.begin(), files.end());
  return files;
}

using kivo::testing::read_bytes;

// Relationship parts are XML too; other entries such as media are skipped.
bool is_xml_part(std::string_view name) {
  return name.ends_with(".xml") || name.ends_with(".rels");
}

// For every XML part of every DOCX and XLSX file, the tokenizer must reach Eof, not Error. No
// start or empty tag may carry a malformed attribute, and every opened element must be closed.
TEST(CorpusPackages, EveryXmlPartTokenizesToTheEnd) {
  std::vector<fs::path> files = corpus_files(".docx");
  for (const fs::path& path : corpus_files(".xlsx"))
    files.push_back(path);
  if (files.empty())
    GTEST_SKIP() << "no corpus at " << KIVO_CORPUS_DIR;
  size_t parts = 0;
  for (const fs::path& path : files) {
    const std::vector<std::byte> bytes = read_bytes(path);
    auto opened = zip::ZipArchive::open(bytes);
    ASSERT_TRUE(opened.ok()) << path << ": " << opened.error().description;
    zip::ZipArchive& archive = opened.value();
    for (uint64_t index = 0; index < archive.entry_count(); ++index) {
      // An entry without a name becomes "" and is skipped as not XML.
      const std::string name = archive.entry_name(index).value_or("");
      if (!is_xml_part(name))
        continue;
      auto part = archive.read_index(index);
      ASSERT_TRUE(part.ok()) << path << " " << name << ": " << part.error().description;
      xml::XmlTokenizer tokenizer(std::span<const std::byte>(part.value()));
      // Seeded with Start only so that the loop body runs at least once.
      xml::EventKind kind = xml::EventKind::Start;
      while (kind != xml::EventKind::Eof && kind != xml::EventKind::Error) {
        const xml::Event& event = tokenizer.next();
        kind = event.kind;
        if (kind == xml::EventKind::Start || kind == xml::EventKind::Empty) {
          for (const xml::Attribute& attribute : event.attributes()) {
            EXPECT_FALSE(attribute.malformed())
                << path << " " << name << " at byte " << event.offset;
          }
        }
      }
      EXPECT_EQ(kind, xml::EventKind::Eof) << path << " " << name << ": " << tokenizer.error();
      // Depth 0 at Eof means every opened element was closed.
      EXPECT_EQ(tokenizer.depth(), 0u) << path << " " << name;
      ++parts;
    }
  }
  // Guards against a corpus that exists but holds almost no XML parts, which would let the test
  // pass with little checked.
  EXPECT_GT(parts, 100u);
}

// Runs the package readers one by one on each DOCX. They share one warning list and one set of
// issue counts, and only MissingMedia warnings are allowed.
TEST(CorpusPackages, DocxPackageReadersRunClean) {
  const std::vector<fs::path> files = corpus_files(".docx");
  if (files.empty())
    GTEST_SKIP() << "no corpus at " << KIVO_CORPUS_DIR;
  for (const fs::path& path : files) {
    const std::vector<std::byte> bytes = read_bytes(path);
    auto opened = zip::ZipArchive::open(bytes);
    ASSERT_TRUE(opened.ok()) << path;
    zip::ZipArchive& archive = opened.value();
    std::vector<model::Warning> warnings;
    types::DocxPackageIssueCounts counts;
    const auto relationships =
        rels::parse_rels(archive, "word/_rels/document.xml.rels", warnings, true, counts);
    // Every corpus document must have relationships for its main part.
    EXPECT_FALSE(relationships.empty()) << path;
    const auto media =
        rels::collect_media(archive, "word/document.xml", relationships, warnings, counts);
    const auto styles = styles::parse_styles(archive, warnings, counts);
    const auto numbering = numbering::parse_numbering(archive, warnings, counts);
    for (const model::Warning& warning : warnings) {
      // Only media may legitimately be absent (linked pictures); nothing else in these files is damaged.
      EXPECT_EQ(warning.kind, model::WarningKind::MissingMedia)
          << path << ": " << model::to_string(warning);
    }
    // Both the page count from the app properties and the page counts read from the main part must
    // come back without error.
    const rels::AppPageCount app = rels::read_app_page_count(archive);
    EXPECT_EQ(app.error, std::nullopt) << path;
    auto main_part = rels::read_zip_entry(archive, "word/document.xml");
    ASSERT_TRUE(main_part.ok()) << path;
    EXPECT_TRUE(rels::parse_document_page_counts(main_part.value()).ok()) << path;
  }
}

// A full decode of every DOCX must succeed, give at least one text primitive, raise no
// UnexpectedStructure warning and report at least one page.
TEST(CorpusPackages, EveryDocxDecodesWithoutStructuralDamage) {
  const std::vector<fs::path> files = corpus_files(".docx");
  if (files.empty())
    GTEST_SKIP() << "no corpus at " << KIVO_CORPUS_DIR;
  const DocxDecoder decoder;
  for (const fs::path& path : files) {
    Result<model::DecodeResult> decoded = decoder.decode(read_bytes(path));
    ASSERT_TRUE(decoded.ok()) << path << ": " << decoded.error().message();
    const bool has_text =
        std::any_of(decoded->primitives.begin(), decoded->primitives.end(),
                    [](const model::Primitive& primitive) { return primitive.text() != nullptr; });
    EXPECT_TRUE(has_text) << path;
    for (const model::Warning& warning : decoded->warnings) {
      // Every story part of these files is well-formed.
      EXPECT_NE(warning.kind, model::WarningKind::UnexpectedStructure)
          << path << ": " << model::to_string(warning);
    }
    EXPECT_GE(decoded->metadata.page_count, 1u) << path;
  }
}

}  // namespace
}  // namespace kivo::formats::docx
