// The layout renderers over the PDF fixtures of tests/fixtures/spatial (made by tests/fixtures/make_spatial_fixtures.py):
// each <name>.pdf renders to <name>.txt (plain text) and <name>.md (Markdown), one "=== page N" header per rendered
// page. Set KIVO_UPDATE_GOLDENS=1 to rewrite the expected files after a reviewed change.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/markdown/markdown.hpp"
#include "output/spatial/spatial.hpp"
#include "model/test_files.hpp"

namespace kivo::output::spatial {
namespace {

// The spatial fixtures under the directory the build passes in KIVO_FIXTURES_DIR.
const std::filesystem::path kDir = std::filesystem::path(KIVO_FIXTURES_DIR) / "spatial";

using kivo::testing::read_bytes;

// Writes pages in the form of the golden files: a header with the page's number, then each of its
// lines, each ending in a newline.
std::string show(const std::vector<SpatialPage>& pages) {
  std::string out;
  for (const SpatialPage& page : pages) {
    out.append("=== page ").append(std::to_string(page.page)).append("\n");
    for (const std::string& line : page.lines)
      out.append(line).append("\n");
  }
  return out;
}

void check_golden(const std::filesystem::path& golden, const std::string& got) {
  // Only the exact value "1" rewrites the golden and skips the comparison; any other value
  // compares as usual.
  if (const char* update = std::getenv("KIVO_UPDATE_GOLDENS");
      update != nullptr && std::string(update) == "1") {
    // Binary mode keeps the bytes as produced, with no newline translation on any platform.
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  // ASSERT_TRUE returns only from this helper, so a missing golden fails the test while the caller
  // goes on to the next file.
  ASSERT_TRUE(in.good()) << "missing " << golden;
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, want) << "for " << golden.filename();
}

std::vector<std::filesystem::path> fixtures() {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(kDir)) {
    if (entry.path().extension() == ".pdf")
      out.push_back(entry.path());
  }
  // Sorted because directory_iterator's order is unspecified, which keeps failures in a stable
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SpatialFixtures, MatchGoldens) {
  const std::vector<std::filesystem::path> files = fixtures();
  // Without this, a wrong fixture path would pass with nothing checked.
  ASSERT_FALSE(files.empty());
  for (const auto& pdf : files) {
    const std::vector<std::byte> bytes = read_bytes(pdf);
    check_golden(std::filesystem::path(pdf).replace_extension(".txt"),
                 show(render_from_bytes(bytes, {})));
    check_golden(std::filesystem::path(pdf).replace_extension(".md"),
                 show(markdown::render_from_bytes(bytes, {})));
  }
}

TEST(SpatialFixtures, WhatUsersSee) {
  const auto text = [](const char* name) { return render_from_bytes(read_bytes(kDir / name), {}); };
  const auto md = [](const char* name) {
    return markdown::render_from_bytes(read_bytes(kDir / name), {});
  };

  // Two columns: every right-column line starts in the same column.
  const std::vector<SpatialPage> columns = text("two_column.pdf");
  ASSERT_EQ(columns.size(), 1u);
  ASSERT_EQ(columns[0].lines.size(), 8u);
  for (const std::string& line : columns[0].lines) {
    // A line lacking the phrase gives npos and fails unless the first line lacks it too.
    EXPECT_EQ(line.find("Right column"), columns[0].lines[0].find("Right column")) << line;
  }

  // A ruled table: each column's rulings and cell texts share columns.
  const std::vector<SpatialPage> table = text("ruled_table.pdf");
  ASSERT_EQ(table.size(), 1u);
  const std::vector<std::string>& rows = table[0].lines;
  const auto row_with = [&](const std::string& word) {
    // Returns the first row containing the word.
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const std::string& r) { return r.find(word) != std::string::npos; });
  };
  // The header and its column's values start at the same offset: Qty above 12, Price above 12.00.
  EXPECT_EQ(row_with("Qty").find("Qty"), row_with("Apples").find("12"));
  EXPECT_EQ(row_with("Price").find("Price"), row_with("Pears").find("12.00"));
  // Searching from index 1 passes over a ruling in column 0, so the next vertical ruling of the
  // two rows is compared.
  EXPECT_EQ(row_with("Apples").find('|', 1), row_with("Item").find('|', 1));

  // Markup: bold, italic and a link in their own columns; plain text gets the URL suffix instead.
  const std::vector<SpatialPage> markup = md("markup.pdf");
  ASSERT_EQ(markup.size(), 1u);
  const std::string joined = show(markup);
  EXPECT_NE(joined.find("**bold**"), std::string::npos) << joined;
  EXPECT_NE(joined.find("*italic*"), std::string::npos) << joined;
  EXPECT_NE(joined.find("](https://example.com/docs)"), std::string::npos) << joined;
  // Plain text appends each URL after two spaces in angle brackets, the form grid.cpp's line_of
  // writes.
  EXPECT_NE(show(text("markup.pdf")).find("  <https://example.com/docs>"), std::string::npos);

  // Turned pages read upright, one line per line of text.
  const std::vector<SpatialPage> turned = text("rotated.pdf");
  ASSERT_EQ(turned.size(), 3u);
  EXPECT_EQ(turned[0].lines.front(), "Turned page heading");
  EXPECT_EQ(turned[1].lines.front(), "Upright text on a page shown turned");
  // Each of the three pages is turned differently, yet each must read upright in normal line
  // order.
  EXPECT_EQ(turned[2].lines,
            (std::vector<std::string>{"Upside down heading", "and its second line"}));

  // A page without characters is absent.
  const std::vector<SpatialPage> blank = text("blank_page.pdf");
  ASSERT_EQ(blank.size(), 2u);
  // Pages keep their document numbers: the empty middle page is skipped, so the rendered pages are
  // 0 and 2.
  EXPECT_EQ(blank[0].page, 0u);
  EXPECT_EQ(blank[1].page, 2u);
}

TEST(SpatialFixtures, UnopenableBytesGiveNoPages) {
  // An empty input, the four-byte header alone, and 100 bytes of filler.
  const std::vector<std::vector<std::byte>> inputs = {
      {},
      {std::byte{'%'}, std::byte{'P'}, std::byte{'D'}, std::byte{'F'}},
      std::vector<std::byte>(100, std::byte{'x'}),
  };
  for (const auto& bytes : inputs) {
    ::testing::internal::CaptureStderr();
    // {0, true} asks for the profile table, which still must not print when nothing could be
    // opened.
    EXPECT_TRUE(render_from_bytes(bytes, {0, true}).empty());
    EXPECT_TRUE(markdown::render_from_bytes(bytes, {0, true}).empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // no timing table, no library chatter
  }
}

TEST(SpatialFixtures, ProfileTableOnlyWhenAsked) {
  const std::vector<std::byte> bytes = read_bytes(kDir / "blank_page.pdf");
  ::testing::internal::CaptureStderr();
  render_from_bytes(bytes, {});
  markdown::render_from_bytes(bytes, {});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::testing::internal::CaptureStderr();
  // Asked for, each renderer prints its own profile line, naming the document's three pages.
  render_from_bytes(bytes, {0, true});
  markdown::render_from_bytes(bytes, {0, true});
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("Profile (spatial)\x1b[0m  3 pages, "), std::string::npos) << printed;
  EXPECT_NE(printed.find("Profile (markdown)\x1b[0m  3 pages, "), std::string::npos) << printed;
}

TEST(SpatialFixtures, TruncatedFileNeverCrashes) {
  const std::vector<std::byte> whole = read_bytes(kDir / "ruled_table.pdf");
  // Cuts at a quarter, at half, and 40 bytes short of the end.
  for (std::size_t keep : {whole.size() / 4, whole.size() / 2, whole.size() - 40}) {
    const std::vector<std::byte> cut(whole.begin(),
                                     whole.begin() + static_cast<std::ptrdiff_t>(keep));
    const std::vector<SpatialPage> pages = render_from_bytes(cut, {});
    const std::vector<SpatialPage> md_pages = markdown::render_from_bytes(cut, {});
    EXPECT_LE(pages.size(), 1u);
    // Whatever part of the page survives, both renderers must agree on how many pages they give.
    EXPECT_EQ(pages.size(), md_pages.size());
  }
}

TEST(SpatialFixtures, PagesThatCannotBeFullyReadAreReported) {
  struct Case {
    const char* file;
    const char* message_start;
    model::WarningKind kind;
    bool page_rendered;
  };
  const Case cases[] = {
      // A Type 3 glyph that shows itself: the page's characters cannot be read at all.
      {"type3_self_drawing.pdf",
       "Failed to extract text from page 0: ", model::WarningKind::MalformedContent, false},
      // 16 million operators that draw nothing after one line: the page keeps that line.
      {"idle_operators.pdf", "Page content truncated", model::WarningKind::TruncatedContent, true},
  };
  const std::filesystem::path hostile = std::filesystem::path(KIVO_FIXTURES_DIR) / "hostile";
  for (const Case& item : cases) {
    const std::vector<std::byte> bytes = read_bytes(hostile / item.file);
    std::vector<model::Warning> text_warnings;
    std::vector<model::Warning> md_warnings;
    const std::vector<SpatialPage> pages = render_from_bytes(bytes, {}, &text_warnings);
    const std::vector<SpatialPage> md_pages = markdown::render_from_bytes(bytes, {}, &md_warnings);
    EXPECT_EQ(pages.size(), item.page_rendered ? 1U : 0U) << item.file;
    ASSERT_EQ(text_warnings.size(), 1U) << item.file;
    // rfind at position 0 returns 0 only when the message starts with the expected text.
    EXPECT_EQ(text_warnings[0].message.rfind(item.message_start, 0), 0U)
        << text_warnings[0].message;
    EXPECT_EQ(text_warnings[0].page, 0U);
    EXPECT_EQ(text_warnings[0].kind, item.kind) << item.file;
    // Both renderers must report the same single warning, with the same message, page and kind.
    EXPECT_EQ(md_warnings, text_warnings) << item.file;
  }
}

}  // namespace
}  // namespace kivo::output::spatial
