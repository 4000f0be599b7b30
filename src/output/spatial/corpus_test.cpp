// Robustness of the layout renderers over real-world PDFs (../shared/corpus/pdf-pdfplumber: forms, reports, tables,
// rotated pages, damaged files). Skipped when the corpus is not there.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/markdown/markdown.hpp"
#include "output/spatial/spatial.hpp"
#include "model/test_files.hpp"

namespace kivo::output::spatial {
namespace {

// Lists the .pdf files of the corpus directory; with the error_code overload a missing directory
// yields no entries instead of throwing, so the test below skips.
std::vector<std::filesystem::path> corpus_pdfs() {
  std::vector<std::filesystem::path> out;
  // KIVO_CORPUS_DIR in the environment overrides the build's location (worktrees sit elsewhere).
  const char* override_dir = std::getenv("KIVO_CORPUS_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(override_dir != nullptr ? override_dir : KIVO_CORPUS_DIR) /
      "pdf-pdfplumber";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() == ".pdf")
      out.push_back(entry.path());
  }
  // Directory iteration order is unspecified, so sorting fixes the order in which files are
  // rendered and reported.
  std::sort(out.begin(), out.end());
  return out;
}

using kivo::testing::read_bytes;

// Renders each file as text and as Markdown and checks structure only: both modes give the same
// pages with the same numbers, page numbers strictly rise, and no text line is empty or ends in a
// space.
TEST(SpatialCorpus, EveryPdfRendersInBothModes) {
  const std::vector<std::filesystem::path> files = corpus_pdfs();
  if (files.empty())
    GTEST_SKIP() << "no corpus";
  for (const auto& path : files) {
    const std::vector<std::byte> bytes = read_bytes(path);
    const std::vector<SpatialPage> text = render_from_bytes(bytes, {});
    const std::vector<SpatialPage> md = markdown::render_from_bytes(bytes, {});
    // ASSERT stops the test on a page-count mismatch, since the loop below indexes md by text's
    // indices.
    ASSERT_EQ(text.size(), md.size()) << path.filename();
    for (std::size_t idx = 0; idx < text.size(); ++idx) {
      EXPECT_EQ(text[idx].page, md[idx].page) << path.filename();
      if (idx > 0) {
        EXPECT_LT(text[idx - 1].page, text[idx].page) << path.filename();
      }
      for (const std::string& line : text[idx].lines) {
        // An empty line fails here, before line.back() on the next check would read past its end.
        ASSERT_FALSE(line.empty()) << path.filename() << " page " << text[idx].page;
        EXPECT_NE(line.back(), ' ') << path.filename() << " page " << text[idx].page;
      }
    }
  }
}

}  // namespace
}  // namespace kivo::output::spatial
