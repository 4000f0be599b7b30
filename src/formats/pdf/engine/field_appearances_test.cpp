// Form fields drawn afresh by the capture pass: their values are page text inside the field's box,
// the caller's bytes stay as they were, and a second capture reads the same.
#include <algorithm>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/engine/test_support.hpp"
#include "formats/pdf/test_pdf.hpp"

namespace kivo::formats::pdf::engine {
namespace {

std::vector<std::string> texts_of(const PageContent& page) {
  std::vector<std::string> texts;
  for (const TextSpan& span : page.spans)
    texts.push_back(span.text);
  return texts;
}

// Each value starts inside its field's /Rect (x0, y0, x1, y1, points).
struct FieldCase {
  const char* file;
  const char* value;
  double x0, y0, x1, y1;
};

TEST(PdfEngineFieldAppearances, ValuesDrawnAfreshInsideTheirFields) {
  const FieldCase cases[] = {
      {"needs_appearances.pdf", "Alice Example", 160, 700, 400, 720},
      {"needs_appearances.pdf", "The quick brown fox jumps over", 160, 600, 340, 680},
      {"needs_appearances.pdf", "France", 160, 520, 310, 540},
      {"missing_appearances.pdf", "REF-2024-117", 160, 700, 400, 720},
      {"missing_appearances.pdf", "Fresh note", 160, 660, 400, 680},
      {"missing_appearances.pdf", "Low note", 160, 500, 320, 515},
      {"field_value_only.pdf", "Bob Builder", 150, 695, 350, 715},
  };
  for (const FieldCase& test_case : cases) {
    const std::vector<std::byte> bytes = testing::read_fixture(test_case.file, "forms");
    ASSERT_FALSE(bytes.empty()) << test_case.file;
    const std::vector<std::byte> original = bytes;
    Outcome<Document> doc = Document::open_borrowed(bytes);
    ASSERT_TRUE(doc.ok()) << test_case.file;
    Outcome<PageContent> content = doc->capture_page(0);
    ASSERT_TRUE(content.ok()) << test_case.file;
    const TextSpan* span = testing::find_span(*content, test_case.value);
    ASSERT_NE(span, nullptr) << test_case.file << ": " << testing::span_texts(*content);
    const TextChar& first = content->chars[span->first_char];
    EXPECT_GT(first.origin_x, test_case.x0) << test_case.value;
    EXPECT_LT(first.origin_x, test_case.x1) << test_case.value;
    EXPECT_GT(first.origin_y, test_case.y0) << test_case.value;
    EXPECT_LT(first.origin_y, test_case.y1) << test_case.value;
    // The library writes the new appearances into the session's document, never into the bytes.
    EXPECT_TRUE(bytes == original) << test_case.file;
    // Captures after the first find the fields drawn afresh in the document already, and read them
    // as the first did: a field lower than its line kept its letters only the first time.
    for (int capture = 0; capture < 2; ++capture) {
      Outcome<PageContent> again = doc->capture_page(0);
      ASSERT_TRUE(again.ok()) << test_case.file;
      EXPECT_EQ(texts_of(*again), texts_of(*content)) << test_case.file;
      EXPECT_EQ(again->chars.size(), content->chars.size()) << test_case.file;
    }
  }
}

// A page of more fields to draw afresh than a page draws: the first kMaxRedrawnFields (4096) are read,
// and the rest are named in one warning, the same on every capture.
TEST(PdfEngineFieldAppearances, FieldsPastThePageLimitAreTold) {
  constexpr int kFields = 4100;
  std::string annots = "/Annots [";
  std::vector<std::string> widgets;
  for (int idx = 0; idx < kFields; ++idx) {
    annots += std::to_string(6 + idx) + " 0 R ";
    const int x = 20 + idx % 20 * 28;
    const int y = 20 + idx / 20 % 50 * 14;
    widgets.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(idx) +
                      ") /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
                      std::to_string(x + 27) + " " + std::to_string(y + 12) +
                      "] /DA (/Helv 6 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> /V (v" +
                      std::to_string(idx) + ") >>");
  }
  widgets.insert(widgets.begin(), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::vector<std::byte> bytes =
      pdf::testing::one_page_pdf("BT /F1 12 Tf 72 760 Td (Form) Tj ET",
                                 "<< /Font << /F1 5 0 R >> >> " + annots + "]", widgets);
  Outcome<Document> doc = Document::open(bytes);
  ASSERT_TRUE(doc.ok());
  for (int capture = 0; capture < 2; ++capture) {
    Outcome<PageContent> content = doc->capture_page(0);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(
        content->warnings,
        std::vector<std::string>{
            "Form fields left as they stand: the page has 4100 fields to draw afresh; the 4 "
            "past the first 4096 were not, so values their appearances do not show are not read"})
        << capture;
    std::size_t digits = 0;
    for (const TextChar& ch : content->chars)
      digits += ch.unicode >= U'0' && ch.unicode <= U'9' ? 1 : 0;
    EXPECT_GT(digits, 4096U * 3) << capture;  // v0 ... v4095: some 14,000 digits
  }
}

// A comb field shows one character a cell: the cells of a five-cell field 100 pt wide are 20 pt
// apart, and each character sits in its own.
TEST(PdfEngineFieldAppearances, CombFieldOneCharacterACell) {
  const Document doc = testing::expect_open("needs_appearances.pdf", "forms");
  Outcome<PageContent> content = doc.capture_page(0);
  ASSERT_TRUE(content.ok());
  std::vector<double> centres;
  for (const TextChar& ch : content->chars) {
    if (ch.unicode >= U'0' && ch.unicode <= U'9' && ch.origin_y > 560 && ch.origin_y < 580)
      centres.push_back(ch.box.x + ch.box.width / 2.0);
  }
  ASSERT_EQ(centres.size(), 5U) << testing::span_texts(*content);
  for (std::size_t cell = 0; cell < centres.size(); ++cell)
    EXPECT_NEAR(centres[cell], 160.0 + 20.0 * static_cast<double>(cell) + 10.0, 2.0) << cell;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
