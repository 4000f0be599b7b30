// Fonts set again by Tf on one page: each character keeps the font its own Tf names, whether the
// name comes back in the same resources, in a form's resources naming another font, or as another
// name of the same font.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/test_pdf.hpp"

namespace kivo::formats::pdf::engine {
namespace {

TEST(PdfEngineSetFonts, EachCharacterKeepsTheFontItsTfNames) {
  // /F1 is Helvetica-Bold on the page and Courier inside the form; /F2 is Times-Italic, and /F3
  // names Helvetica-Bold's dictionary again.
  const std::string page_fonts =
      "<< /Font << /F1 6 0 R /F2 7 0 R /F3 6 0 R >> /XObject << /Fm 5 0 R >> >>";
  const std::string form_content = "BT /F1 10 Tf 10 40 Td (d) Tj /F2 10 Tf (e) Tj ET";
  const std::vector<std::string> extra = {
      "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 8 0 R "
      "/F2 7 0 R >> >> /Length " +
          std::to_string(form_content.size()) + " >>\nstream\n" + form_content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Italic >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
  };
  const std::string content =
      "BT /F1 10 Tf 10 700 Td (a) Tj /F2 10 Tf (b) Tj /F1 10 Tf (c) Tj ET /Fm Do "
      "BT /F1 10 Tf 10 600 Td (f) Tj /F3 10 Tf (g) Tj /F2 10 Tf (h) Tj /F1 10 Tf (i) Tj ET";
  Outcome<Document> doc = Document::open(testing::one_page_pdf(content, page_fonts, extra));
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok()) << page.error().message;

  struct Expected {
    char32_t ch;
    const char* font;
    std::uint16_t weight;
    bool italic;
    bool monospaced;
  };
  const Expected kExpected[] = {
      {U'a', "Helvetica-Bold", 700, false, false}, {U'b', "Times-Italic", 400, true, false},
      {U'c', "Helvetica-Bold", 700, false, false}, {U'd', "Courier", 400, false, true},
      {U'e', "Times-Italic", 400, true, false},    {U'f', "Helvetica-Bold", 700, false, false},
      {U'g', "Helvetica-Bold", 700, false, false}, {U'h', "Times-Italic", 400, true, false},
      {U'i', "Helvetica-Bold", 700, false, false},
  };
  ASSERT_EQ(page->chars.size(), std::size(kExpected));
  for (std::size_t idx = 0; idx < page->chars.size(); ++idx) {
    const TextChar& ch = page->chars[idx];
    const Expected& want = kExpected[idx];
    EXPECT_EQ(ch.unicode, want.ch) << idx;
    ASSERT_LT(ch.font, page->fonts.size()) << idx;
    const FontInfo& font = page->fonts[ch.font];
    EXPECT_EQ(font.name, want.font) << idx;
    EXPECT_EQ(font.weight, want.weight) << idx;
    EXPECT_EQ(font.italic, want.italic) << idx;
    EXPECT_EQ(font.monospaced, want.monospaced) << idx;
  }
}

// A page setting more fonts than the capture keeps what it read of: fonts set again after the
// others still read as themselves.
TEST(PdfEngineSetFonts, FontsSetAgainAfterManyOthers) {
  constexpr int kFonts = 40;
  std::string fonts = "<< /Font <<";
  std::vector<std::string> extra;
  std::string content = "BT 10 700 Td";
  for (int idx = 0; idx < kFonts; ++idx) {
    fonts += " /F" + std::to_string(idx) + " " + std::to_string(5 + idx) + " 0 R";
    extra.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Face" + std::to_string(idx) + " >>");
  }
  fonts += " >> >>";
  // Every font once, then each again in reverse order.
  for (int idx = 0; idx < kFonts; ++idx)
    content += " /F" + std::to_string(idx) + " 10 Tf (x) Tj";
  for (int idx = kFonts - 1; idx >= 0; --idx)
    content += " /F" + std::to_string(idx) + " 10 Tf (y) Tj";
  content += " ET";
  Outcome<Document> doc = Document::open(testing::one_page_pdf(content, fonts, extra));
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok()) << page.error().message;
  ASSERT_EQ(page->chars.size(), std::size_t{2 * kFonts});
  for (std::size_t idx = 0; idx < page->chars.size(); ++idx) {
    const int font = idx < kFonts ? static_cast<int>(idx) : 2 * kFonts - 1 - static_cast<int>(idx);
    const TextChar& ch = page->chars[idx];
    ASSERT_LT(ch.font, page->fonts.size()) << idx;
    EXPECT_EQ(page->fonts[ch.font].name, "Face" + std::to_string(font)) << idx;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
