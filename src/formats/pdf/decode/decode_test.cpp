// PdfDecoder::decode end to end over generated documents (tests/fixtures/make_pdf_decode_fixtures.py).
#include "formats/pdf/pdf_decoder.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf {
namespace {

// Reads one generated file from the pdf_decode fixture set as raw bytes.
std::vector<std::byte> fixture(const std::string& name) {
  return engine::testing::read_fixture(name, "pdf_decode");
}

// A failed decode is recorded as a non-fatal failure tagged with the file name, and an empty
// result is returned, so the caller's own checks still run and fail instead of crashing.
model::DecodeResult decode_fixture(const std::string& name) {
  Result<model::DecodeResult> result = PdfDecoder().decode(fixture(name));
  EXPECT_TRUE(result.ok()) << name;
  return result.ok() ? std::move(result).value() : model::DecodeResult{};
}

// Text primitives of one page, in result order; lines and rectangles are skipped. The pointers
// refer into result, which must outlive the vector.
std::vector<const model::Primitive*> texts_of_page(const model::DecodeResult& result,
                                                   std::uint32_t page) {
  std::vector<const model::Primitive*> out;
  for (const model::Primitive& primitive : result.primitives) {
    if (primitive.page == page && primitive.text() != nullptr)
      out.push_back(&primitive);
  }
  return out;
}

// Expects every pointer to have a text payload, as texts_of_page ensures.
std::vector<std::string> contents(const std::vector<const model::Primitive*>& primitives) {
  std::vector<std::string> out;
  for (const model::Primitive* primitive : primitives)
    out.push_back(primitive->text()->content);
  return out;
}

// URLs of all Link hints on one primitive, in hint order; hints of any other kind are ignored.
std::vector<std::string> link_urls(const model::Primitive& primitive) {
  std::vector<std::string> urls;
  for (const model::SemanticHint& hint : primitive.hints) {
    if (const auto* link = hint.kind.get_if<model::HintKind::Link>())
      urls.push_back(std::string(link->url()));
  }
  return urls;
}

using Strings = std::vector<std::string>;

TEST(PdfDecode, FontsStylesColoursOnBothTextPaths) {
  const model::DecodeResult result = decode_fixture("styles.pdf");
  struct Case {
    const char* content;
    const char* font;
    bool bold;
    bool italic;
    std::optional<model::Color> color;
    float size;
  };
  // Colour std::nullopt means the decoder reports no colour for those runs.
  const Case cases[] = {
      {"Bold Title", "Helvetica-Bold", true, false, std::nullopt, 16.0f},
      {"Plain text here", "Helvetica", false, false, std::nullopt, 12.0f},
      {"Red italic", "Times-Italic", false, true, model::Color{255, 0, 0, 255}, 12.0f},
      {"Blue mono", "Courier-BoldOblique", true, true, model::Color{0, 0, 255, 255}, 12.0f},
  };
  // Page 0 comes from the library's spans, page 1 from its characters; both read the same.
  for (std::uint32_t page = 0; page < 2; ++page) {
    const std::vector<const model::Primitive*> texts = texts_of_page(result, page);
    // Six texts per page: the four styled runs, then the two words of the link line.
    EXPECT_EQ(contents(texts), (Strings{"Bold Title", "Plain text here", "Red italic", "Blue mono",
                                        "Visit", "example.com"}))
        << "page " << page;
    for (const Case& c : cases) {
      const auto found = std::find_if(texts.begin(), texts.end(), [&](const model::Primitive* p) {
        return p->text()->content == c.content;
      });
      ASSERT_NE(found, texts.end()) << c.content;
      const model::PrimitiveKind::Text& text = *(*found)->text();
      EXPECT_EQ(text.font_name, c.font) << c.content;
      EXPECT_EQ(text.bold, c.bold) << c.content;
      EXPECT_EQ(text.italic, c.italic) << c.content;
      EXPECT_EQ(text.color, c.color) << c.content;
      EXPECT_FLOAT_EQ(text.font_size, c.size) << c.content;
      EXPECT_EQ(text.direction, model::TextDirection::Ltr);
      ASSERT_TRUE(text.char_positions.has_value());
      // The contents are ASCII, so the byte length equals the character count and gives one
      // position per character.
      EXPECT_EQ(text.char_positions->size(), std::string(c.content).size());
    }
  }
  // "Bold Title" is drawn with its baseline at y = 720 on a 792 pt page: near the top.
  const model::Primitive& title = *texts_of_page(result, 0).front();
  // The box is in page fractions measured from the top: x = 72/612 ≈ 0.118, and y lies between
  // 0.05 (about 40 pt) and 72/792 ≈ 0.091, i.e. the glyph tops sit above the 720 pt baseline.
  EXPECT_NEAR(title.bbox.x, 72.0f / 612.0f, 0.001f);
  EXPECT_GT(title.bbox.y, 0.05f);
  EXPECT_LT(title.bbox.y, 72.0f / 792.0f);
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_TRUE(result.images.empty());
}

TEST(PdfDecode, OneEmissionCounterTextThenVectorsPerPage) {
  const model::DecodeResult result = decode_fixture("styles.pdf");
  std::vector<std::string> kinds;
  for (std::size_t idx = 0; idx < result.primitives.size(); ++idx) {
    const model::Primitive& primitive = result.primitives[idx];
    // One counter spans both pages and all primitive kinds, so the emission order equals the
    // position in the vector.
    EXPECT_EQ(primitive.emission_order, idx);
    // Each primitive is encoded as page digit plus T for text, L for Line and R for anything else.
    kinds.push_back(std::to_string(primitive.page) +
                    (primitive.text() != nullptr                       ? "T"
                     : primitive.kind.is<model::PrimitiveKind::Line>() ? "L"
                                                                       : "R"));
  }
  // Per page: six texts, then the path classified from the stroke (a line), the filled
  // rectangle; the library's own copy of the line repeats the path exactly and is dropped.
  EXPECT_EQ(kinds, (Strings{"0T", "0T", "0T", "0T", "0T", "0T", "0L", "0R", "1T", "1T", "1T", "1T",
                            "1T", "1T", "1L", "1R"}));
  // Index 6 is page 0's line, right after its six texts.
  const model::Primitive& line = result.primitives[6];
  const auto* payload = line.kind.get_if<model::PrimitiveKind::Line>();
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->color, (model::Color{0, 0, 255, 255}));
  // The 2 pt stroke width is divided by the 612 pt page width; start.y = 1 - 560/792 ≈ 0.293 after
  // the y flip.
  EXPECT_NEAR(payload->width, 2.0f / 612.0f, 1e-6f);
  EXPECT_NEAR(payload->start.y, 1.0f - 560.0f / 792.0f, 1e-5f);
  const auto* rect = result.primitives[7].kind.get_if<model::PrimitiveKind::Rectangle>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->fill, (model::Color{127, 127, 127, 255}));
}

TEST(PdfDecode, LinkHintOnTheCoveredTextOnly) {
  const model::DecodeResult result = decode_fixture("styles.pdf");
  for (std::uint32_t page = 0; page < 2; ++page) {
    for (const model::Primitive* primitive : texts_of_page(result, page)) {
      // Only "example.com" lies under the annotation; its neighbour "Visit" must get no link.
      const Strings expected =
          primitive->text()->content == "example.com" ? Strings{"https://example.com/"} : Strings{};
      EXPECT_EQ(link_urls(*primitive), expected) << primitive->text()->content;
    }
  }
  // Vector primitives never carry hints.
  for (const model::Primitive& primitive : result.primitives) {
    if (primitive.text() == nullptr) {
      EXPECT_TRUE(primitive.hints.empty());
    }
  }
}

TEST(PdfDecode, TwoColumnPageReadsRowByRow) {
  // Both text paths order a page by visual lines, left to right; columns are left to the engine.
  const model::DecodeResult result = decode_fixture("two_column.pdf");
  // The columns interleave: each visual row contributes its left, then its right line.
  const Strings expected = {"Left line 1",  "Right line 1", "Left line 2",
                            "Right line 2", "Left line 3",  "Right line 3"};
  EXPECT_EQ(contents(texts_of_page(result, 0)), expected);
  EXPECT_EQ(contents(texts_of_page(result, 1)), expected);
}

TEST(PdfDecode, DirectionsAndInferredLanguage) {
  const model::DecodeResult result = decode_fixture("directions.pdf");
  // Page 1 (character path): right-to-left words come out in logical order; text turned upright
  // on this upright page is TTB, read as one line placed where it starts.
  struct Case {
    const char* content;
    model::TextDirection direction;
    model::ValueOrigin origin;
  };
  // The cases are in the page's emission order and are matched by index.
  const Case cases[] = {
      {"שלום", model::TextDirection::Rtl, model::ValueOrigin::Reconstructed},
      {"Vertical", model::TextDirection::Ttb, model::ValueOrigin::Observed},
      {"مرحبا", model::TextDirection::Rtl, model::ValueOrigin::Reconstructed},
      {"Total 12", model::TextDirection::Ltr, model::ValueOrigin::Reconstructed},
      {"12.50", model::TextDirection::Ltr, model::ValueOrigin::Estimated},
  };
  const std::vector<const model::Primitive*> page1 = texts_of_page(result, 1);
  // Asserted first so that indexing cases by page position stays in range.
  ASSERT_EQ(page1.size(), std::size(cases));
  for (std::size_t idx = 0; idx < page1.size(); ++idx) {
    const model::PrimitiveKind::Text& text = *page1[idx]->text();
    EXPECT_EQ(text.content, cases[idx].content);
    EXPECT_EQ(text.direction, cases[idx].direction) << cases[idx].content;
    EXPECT_EQ(text.direction_origin, cases[idx].origin) << cases[idx].content;
  }
  // Page 0 (span path): the library's span text as drawn, direction from its letters only.
  const std::vector<const model::Primitive*> page0 = texts_of_page(result, 0);
  ASSERT_FALSE(page0.empty());
  EXPECT_EQ(page0[0]->text()->direction, model::TextDirection::Rtl);
  // No declared language: ten Arabic letters outnumber eight Hebrew ones, so every text is "ar".
  for (const model::Primitive& primitive : result.primitives) {
    if (primitive.text() == nullptr)
      continue;
    EXPECT_EQ(primitive.text()->language, "ar");
    EXPECT_EQ(primitive.text()->language_origin, model::ValueOrigin::Estimated);
  }
}

TEST(PdfDecode, DeclaredLanguage) {
  struct Case {
    const char* file;
    std::optional<std::string> language;
    Strings warnings;
    model::TextDirection direction;
  };
  // Each file holds exactly one text primitive; a declared language is expected with origin
  // Reconstructed and none otherwise.
  const Case cases[] = {
      {"lang_direct.pdf", "en-US", {}, model::TextDirection::Ltr},    // trimmed
      {"lang_indirect.pdf", "de-DE", {}, model::TextDirection::Ltr},  // a reference is followed
      {"lang_utf16.pdf", "fr-CA", {}, model::TextDirection::Ltr},     // UTF-16BE text string
      {"lang_name.pdf",
       std::nullopt,
       {"MalformedContent: PDF catalog /Lang entry is not a string"},
       model::TextDirection::Ltr},
      {"lang_hebrew_digits.pdf",
       "he-IL",
       {},
       model::TextDirection::Rtl},  // digits take the declared direction
      {"lang_xmp.pdf", "en-GB", {}, model::TextDirection::Ltr},  // XMP dc:language, trimmed
      {"lang_conflict.pdf",
       "en",
       {"PartialExtraction: Conflicting PDF language declarations: catalog /Lang='en' vs XMP "
        "dc:language='EN'; using "
        "catalog /Lang"},
       model::TextDirection::Ltr},
  };
  for (const Case& c : cases) {
    const model::DecodeResult result = decode_fixture(c.file);
    ASSERT_EQ(result.primitives.size(), 1U) << c.file;
    const model::PrimitiveKind::Text& text = *result.primitives[0].text();
    EXPECT_EQ(text.language, c.language) << c.file;
    // The origin is expected exactly when a language is expected.
    EXPECT_EQ(text.language_origin,
              c.language ? std::optional(model::ValueOrigin::Reconstructed) : std::nullopt)
        << c.file;
    EXPECT_EQ(text.direction, c.direction) << c.file;
    Strings warnings;
    // Warnings are compared as their formatted strings, in order.
    for (const model::Warning& warning : result.warnings)
      warnings.push_back(to_string(warning));
    EXPECT_EQ(warnings, c.warnings) << c.file;
  }
}

TEST(PdfDecode, PagesAreKeyedByThePageTheyBelongTo) {
  // The second /Kids entry is a direct dictionary and no page; the link of the third entry must
  // stay on the text of that page (index 1), not move to another one.
  const model::DecodeResult result = decode_fixture("direct_kid.pdf");
  const std::vector<const model::Primitive*> first = texts_of_page(result, 0);
  const std::vector<const model::Primitive*> second = texts_of_page(result, 1);
  ASSERT_EQ(contents(first), Strings{"First page"});
  ASSERT_EQ(contents(second), Strings{"Third page"});
  EXPECT_TRUE(link_urls(*first[0]).empty());
  EXPECT_EQ(link_urls(*second[0]), Strings{"https://third.example/"});
  // The page count is 2 although /Kids has three entries, because the direct dictionary is not
  // counted.
  EXPECT_EQ(result.metadata.page_count, 2U);
}

TEST(PdfDecode, UnreadablePagesAndDimensionsBecomeWarnings) {
  const model::DecodeResult encrypted = decode_fixture("encrypted_user.pdf");
  EXPECT_TRUE(encrypted.primitives.empty());
  Strings warnings;
  for (const model::Warning& warning : encrypted.warnings)
    warnings.push_back(to_string(warning));
  // Decoding goes on past the first failed page: each page gets one text warning and one image
  // warning, prefixed with its index.
  EXPECT_EQ(
      warnings,
      (Strings{
          "[p0] MalformedContent: Failed to extract text from page 0: document needs a password",
          "[p0] PartialExtraction: Failed to extract images on this page: document needs a "
          "password",
          "[p1] MalformedContent: Failed to extract text from page 1: document needs a password",
          "[p1] PartialExtraction: Failed to extract images on this page: document needs a "
          "password"}));
  EXPECT_TRUE(encrypted.metadata.encrypted);
  EXPECT_FALSE(encrypted.metadata.text_extraction_allowed);

  const model::DecodeResult no_box = decode_fixture("no_mediabox.pdf");
  // A missing MediaBox yields one warning and the US Letter fallback height of 792.
  ASSERT_EQ(no_box.warnings.size(), 1U);
  EXPECT_EQ(to_string(no_box.warnings[0]),
            "[p0] MalformedContent: Page 0: failed to read page dimensions, falling back to US "
            "Letter (612x792 pt)");
  ASSERT_EQ(no_box.metadata.page_dimensions.size(), 1U);
  EXPECT_EQ(no_box.metadata.page_dimensions[0].effective_height, 792.0f);
}

TEST(PdfDecode, MetadataMatchesTheMetadataOperation) {
  for (const char* name : {"styles.pdf", "direct_kid.pdf", "no_mediabox.pdf"}) {
    const std::vector<std::byte> bytes = fixture(name);
    Result<model::DocumentMetadata> metadata = PdfDecoder().metadata(bytes);
    ASSERT_TRUE(metadata.ok());
    // decode must report the same metadata that metadata() computes from the same bytes.
    EXPECT_EQ(decode_fixture(name).metadata, metadata.value()) << name;
  }
}

TEST(PdfDecode, ZeroPagesGiveEmptyLists) {
  // A document without pages still decodes, giving empty lists and no warnings.
  const model::DecodeResult result = decode_fixture("zero_pages.pdf");
  EXPECT_EQ(result.metadata.page_count, 0U);
  EXPECT_TRUE(result.metadata.page_dimensions.empty());
  EXPECT_TRUE(result.primitives.empty());
  EXPECT_TRUE(result.images.empty());
  EXPECT_TRUE(result.warnings.empty());
}

TEST(PdfDecode, BytesThatAreNoPdfFail) {
  // A bare header with no objects must fail to open.
  const std::string junk = "%PDF-1.7 nothing else";
  std::vector<std::byte> bytes(junk.size());
  for (std::size_t idx = 0; idx < junk.size(); ++idx)
    bytes[idx] = static_cast<std::byte>(junk[idx]);
  Result<model::DecodeResult> result = PdfDecoder().decode(bytes);
  ASSERT_FALSE(result.ok());
  // rfind at position 0 checks that the message starts with the prefix; the rest of the library's
  // reason may vary.
  EXPECT_EQ(result.error().message().rfind("Unsupported format: Failed to open PDF: ", 0), 0U)
      << result.error().message();
}

}  // namespace
}  // namespace kivo::formats::pdf
