// Marked content, images and invisible text of the capture pass.
#include <algorithm>
#include <utility>
#include <gtest/gtest.h>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::engine {
namespace {

using testing::find_span;
using testing::open_fixture;
using testing::read_fixture;
using testing::span_texts;

struct Expected {
  const char* text;
  std::optional<std::uint32_t> mcid;
  const char* tag;
  bool artifact;
  std::optional<std::string> actual_text;
};

void expect_spans(const PageContent& page, std::span<const Expected> expected, const char* file) {
  ASSERT_EQ(page.spans.size(), expected.size()) << file << ": " << span_texts(page);
  for (std::size_t idx = 0; idx < expected.size(); ++idx) {
    const TextSpan& span = page.spans[idx];
    const Expected& want = expected[idx];
    EXPECT_EQ(span.text, want.text) << file << " span " << idx;
    const MarkedContent* mc = page.marked_content_of(span.marked_content);
    if (want.tag == nullptr) {
      EXPECT_EQ(mc, nullptr) << file << " " << want.text;
      continue;
    }
    ASSERT_NE(mc, nullptr) << file << " " << want.text;
    EXPECT_EQ(mc->mcid, want.mcid) << file << " " << want.text;
    EXPECT_EQ(mc->tag, want.tag) << file << " " << want.text;
    EXPECT_EQ(mc->artifact, want.artifact) << file << " " << want.text;
    EXPECT_EQ(mc->actual_text, want.actual_text) << file << " " << want.text;
    for (const TextChar& ch : page.chars_of(span))
      EXPECT_EQ(ch.marked_content, span.marked_content);
  }
}

// Regression: BDC/EMC inside one BT...ET. The library buffers the glyphs of a text object, so
// without flushing at each marked-content operator every glyph would get the last context.
TEST(PdfEngineCapture, MarkedContentInsideOneTextObject) {
  Outcome<Document> doc = open_fixture("mc_in_bt.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok()) << page.error().message;
  const Expected expected[] = {
      {"First sentence.", 0, "P", false, std::nullopt},
      {" Second", 1, "P", false, std::nullopt},
      {"ACTUAL", 2, "Span", false, "ACTUAL"},  // " nested" read as its UTF-16BE ActualText
      {" tail", 1, "P", false, std::nullopt},
      {" artifact", std::nullopt, "Artifact", true, std::nullopt},
      {"Next", 3, "P", false, std::nullopt},  // the TJ gap of 0.25 em splits the span
      {"line", 3, "P", false, std::nullopt},
  };
  expect_spans(*page, expected, "mc_in_bt.pdf");
}

// Without spans the capture is the same apart from its empty span list.
TEST(PdfEngineCapture, SpansCanBeLeftOut) {
  Outcome<Document> doc = open_fixture("mc_in_bt.pdf");
  ASSERT_TRUE(doc.ok());
  CaptureOptions without_spans;
  without_spans.spans = false;
  Outcome<PageContent> with = doc->capture_page(0);
  Outcome<PageContent> without = doc->capture_page(0, without_spans);
  ASSERT_TRUE(with.ok() && without.ok());
  EXPECT_FALSE(with->spans.empty());
  EXPECT_TRUE(without->spans.empty());
  ASSERT_EQ(without->chars.size(), with->chars.size());
  ASSERT_FALSE(with->chars.empty());
  for (std::size_t idx = 0; idx < with->chars.size(); ++idx) {
    EXPECT_EQ(without->chars[idx].unicode, with->chars[idx].unicode);
    EXPECT_EQ(without->chars[idx].box.x, with->chars[idx].box.x);
  }
}

TEST(PdfEngineCapture, TaggedDocumentContexts) {
  Outcome<Document> doc = open_fixture("tagged.pdf");
  ASSERT_TRUE(doc.ok());
  ASSERT_EQ(doc->page_count(), 2U);
  Outcome<PageContent> first = doc->capture_page(0);
  ASSERT_TRUE(first.ok()) << first.error().message;
  const Expected page_one[] = {
      {"Page 1 footer", std::nullopt, "Artifact", true, std::nullopt},
      {"Title Heading", 0, "H1", false, std::nullopt},
      {"Hello", 1, "Para", false, std::nullopt},
      {"World", 1, "Para", false, std::nullopt},
      {"Replacement", 2, "Span", false, "Replacement"},  // "abc" read as its ActualText
      {"Click here", 3, "Link", false, std::nullopt},
      {"Named props", 4, "P", false, std::nullopt},  // /Props1 from /Resources /Properties
      {"Invisible layer", std::nullopt, nullptr, false, std::nullopt},
  };
  expect_spans(*first, page_one, "tagged.pdf");
  const MarkedContent* footer = first->marked_content_of(first->spans[0].marked_content);
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->artifact_type, "Pagination");
  EXPECT_EQ(footer->artifact_subtype, "Footer");
  EXPECT_TRUE(first->spans.back().invisible);
  EXPECT_FALSE(first->spans.back().fill.has_value());
  // Fonts come from resources inherited from the root /Pages node.
  EXPECT_EQ(first->fonts.at(first->spans[1].font).name, "Helvetica-Bold");

  Outcome<PageContent> second = doc->capture_page(1);
  ASSERT_TRUE(second.ok());
  const Expected page_two[] = {
      {"Page two text", 0, "P", false, std::nullopt},
      {"Inside form", 2, "P", false, std::nullopt},  // marked content inside a Form XObject
  };
  expect_spans(*second, page_two, "tagged.pdf");
}

// The render mode belongs to the graphics state: clip-only text inside q/Q or a form leaves the
// text painted after it visible, here text painted with a gradient, which comes as a clip too.
TEST(PdfEngineCapture, ClipOnlyModeEndsWithItsGraphicsState) {
  Document doc = testing::expect_open("pattern_text.pdf", "text_fidelity");
  Outcome<PageContent> page = doc.capture_page(0);
  ASSERT_TRUE(page.ok()) << page.error().message;
  const struct {
    const char* text;
    bool invisible;
  } cases[] = {{"Clip", true},
               {"Gradient after a clip", false},
               {"Form", true},
               {"Gradient after a form", false},
               {"Gradient filled title", false}};
  for (const auto& want : cases) {
    const TextSpan* span = find_span(*page, want.text);
    ASSERT_NE(span, nullptr) << want.text << " in " << span_texts(*page);
    EXPECT_EQ(span->invisible, want.invisible) << want.text;
  }
}

TEST(PdfEngineCapture, ImagesOnlyWhenAsked) {
  Outcome<Document> doc = open_fixture("images.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> without = doc->capture_page(0);
  ASSERT_TRUE(without.ok());
  EXPECT_TRUE(without->images.empty());

  CaptureOptions options;
  options.images = true;
  Outcome<PageContent> page = doc->capture_page(0, options);
  ASSERT_TRUE(page.ok()) << page.error().message;
  ASSERT_EQ(page->images.size(), 2U);
  const ImageRecord& jpeg = page->images[0];
  EXPECT_EQ(jpeg.encoding, ImageEncoding::Jpeg);
  EXPECT_EQ(jpeg.bytes, read_fixture("../pdf/sample.jpg"));  // passed through unchanged
  EXPECT_EQ(jpeg.width_px, 16U);
  EXPECT_NEAR(jpeg.box.x, 72.0, 0.01);
  EXPECT_NEAR(jpeg.box.y, 600.0, 0.01);
  EXPECT_NEAR(jpeg.box.width, 160.0, 0.01);
  EXPECT_NEAR(jpeg.box.height, 80.0, 0.01);
  const ImageRecord& png = page->images[1];
  EXPECT_EQ(png.encoding, ImageEncoding::Png);
  ASSERT_GE(png.bytes.size(), 8U);
  EXPECT_EQ(png.bytes[1], std::byte{'P'});
  EXPECT_EQ(png.bytes[2], std::byte{'N'});
  EXPECT_EQ(png.width_px, 4U);
}

// The first page's images captured with their bytes and without them.
std::pair<Outcome<PageContent>, Outcome<PageContent>> capture_with_and_without_bytes(
    const Document& doc) {
  CaptureOptions full;
  full.images = true;
  CaptureOptions listed = full;
  listed.image_bytes = false;
  return {doc.capture_page(0, full), doc.capture_page(0, listed)};
}

// Without bytes the same images come back in the same order, boxes and sizes; only the bytes
// (the costly PNG encoding) are left out.
TEST(PdfEngineCapture, ImagesWithoutBytesListTheSameImages) {
  Outcome<Document> doc = open_fixture("images.pdf");
  ASSERT_TRUE(doc.ok());
  auto [with_bytes, without_bytes] = capture_with_and_without_bytes(*doc);
  ASSERT_TRUE(with_bytes.ok() && without_bytes.ok());
  ASSERT_EQ(without_bytes->images.size(), 2U);
  ASSERT_EQ(with_bytes->images.size(), without_bytes->images.size());
  for (std::size_t index = 0; index < with_bytes->images.size(); ++index) {
    const ImageRecord& kept = with_bytes->images[index];
    const ImageRecord& bare = without_bytes->images[index];
    EXPECT_FALSE(kept.bytes.empty());
    EXPECT_TRUE(bare.bytes.empty());
    EXPECT_EQ(bare.encoding, kept.encoding);
    EXPECT_EQ(bare.width_px, kept.width_px);
    EXPECT_EQ(bare.height_px, kept.height_px);
    EXPECT_EQ(bare.box.x, kept.box.x);
    EXPECT_EQ(bare.box.y, kept.box.y);
    EXPECT_EQ(bare.box.width, kept.box.width);
  }
  EXPECT_EQ(without_bytes->warnings, with_bytes->warnings);
}

// Listing images without their bytes decides which ones decode without always decoding them; it
// must keep and drop the same images, with the same warnings, as decoding them does: sound and
// damaged streams of every filter, palettes, masks, refused parameters, a separation colour space.
TEST(PdfEngineCapture, ListingWithoutBytesDecidesLikeDecoding) {
  Outcome<Document> doc = open_fixture("image_kinds.pdf");
  ASSERT_TRUE(doc.ok());
  auto [with_bytes, without_bytes] = capture_with_and_without_bytes(*doc);
  ASSERT_TRUE(with_bytes.ok() && without_bytes.ok());
  ASSERT_EQ(with_bytes->images.size(), without_bytes->images.size());
  for (std::size_t index = 0; index < with_bytes->images.size(); ++index) {
    EXPECT_EQ(without_bytes->images[index].box.x, with_bytes->images[index].box.x) << index;
    EXPECT_EQ(without_bytes->images[index].is_mask, with_bytes->images[index].is_mask) << index;
  }
  EXPECT_EQ(without_bytes->warnings, with_bytes->warnings);
  // Damaged streams are padded and kept; an image whose parameters are refused is not.
  EXPECT_EQ(with_bytes->images.size(), 10U);
  const auto refused = std::count_if(with_bytes->warnings.begin(), with_bytes->warnings.end(),
                                     [](const std::string& warning) {
                                       return warning.starts_with("Image could not be decoded: ");
                                     });
  EXPECT_EQ(refused, 1);
}

// The library frees each text object and path after painting it and often reuses the address for
// the next: an equal text or path painted next under another matrix is still captured, and only a
// real fill-and-stroke (B) becomes one path.
TEST(PdfEngineCapture, RepeatedPaintingsUnderOtherMatrices) {
  Outcome<Document> doc = open_fixture("repeated_paint.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page->chars.size(), 12U);
  for (std::size_t cell = 0; cell < 3; ++cell)
    EXPECT_NEAR(page->chars[4 * cell].box.x, 82.0 + 150.0 * static_cast<double>(cell), 0.01);
  ASSERT_EQ(page->paths.size(), 3U);
  EXPECT_TRUE(page->paths[0].fill && !page->paths[0].stroke);
  EXPECT_TRUE(!page->paths[1].fill && page->paths[1].stroke);
  EXPECT_TRUE(page->paths[2].fill && page->paths[2].stroke);
}

TEST(PdfEngineCapture, InlineImageAndHugeImage) {
  CaptureOptions options;
  options.images = true;
  Outcome<Document> tagged = open_fixture("tagged.pdf");
  ASSERT_TRUE(tagged.ok());
  Outcome<PageContent> page = tagged->capture_page(1, options);
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page->images.size(), 1U);
  EXPECT_EQ(page->images[0].encoding, ImageEncoding::Png);
  EXPECT_EQ(page->images[0].width_px, 2U);
  EXPECT_NEAR(page->images[0].box.width, 100.0, 0.01);

  Outcome<Document> huge = open_fixture("huge_image.pdf");
  ASSERT_TRUE(huge.ok());
  Outcome<PageContent> skipped = huge->capture_page(0, options);
  ASSERT_TRUE(skipped.ok());
  EXPECT_TRUE(skipped->images.empty());
  ASSERT_EQ(skipped->warnings.size(), 1U);
  EXPECT_EQ(skipped->warnings[0],
            "Image skipped, larger than 100 megapixels: 20000 x 10000 pixels");
}

TEST(PdfEngineCapture, DegenerateRectangleIsARule) {
  Outcome<Document> doc = open_fixture("tagged.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(1);
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page->rectangles.size(), 1U);  // "20 90 80 0 re S" inside the form
  EXPECT_NEAR(page->rectangles[0].box.x, 20.0, 0.01);
  EXPECT_NEAR(page->rectangles[0].box.y, 90.0, 0.01);
  EXPECT_NEAR(page->rectangles[0].box.width, 80.0, 0.01);
  EXPECT_NEAR(page->rectangles[0].box.height, 0.0, 0.01);
  EXPECT_TRUE(page->rectangles[0].stroked);
}

// Glyphs as drawn: each character once where the page paints it over itself, and each glyph as
// wide as its code's /Widths entry where several codes draw one glyph.
struct DrawnCase {
  const char* file;
  std::vector<std::string> spans;  // the page's span texts, in order
};

TEST(PdfEngineCapture, GlyphsKeepTheirPlaceAndWidth) {
  const DrawnCase cases[] = {
      // Fake bold (the line painted again 0.4 pt aside), a line painted twice in place and a title
      // under its drop shadow (1.5 pt aside at 24 pt).
      {"painted_twice.pdf",
       {"Before remembering the details", "Repeated block of text", "Annual Report 2024"}},
      // Codes that /Differences maps to names the font lacks all draw .notdef at different widths.
      {"widths_by_code.pdf", {"humanist sans serif typeface", "Q1 oQ"}},
      // Codes 65..90 draw the glyphs a..z that codes 97..122 draw too, at other widths: in one TJ
      // with kerning, and in one Tj a word.
      {"widths_by_shown_code.pdf",
       {"humanist sans serif typeface with an upright stress",
        "words of the humanist sans serif style set apart"}},
  };
  for (const DrawnCase& test_case : cases) {
    const Document doc = testing::expect_open(test_case.file, "text_fidelity");
    for (std::size_t page = 0; page < 2; ++page) {
      Outcome<PageContent> content = doc.capture_page(page);
      ASSERT_TRUE(content.ok()) << test_case.file;
      std::vector<std::string> texts;
      for (const TextSpan& span : content->spans)
        texts.push_back(span.text);
      EXPECT_EQ(texts, test_case.spans) << test_case.file << " page " << page;
    }
  }
}

// Composite fonts whose widths only their dictionary gives: each glyph's advance is the width the
// font declares for its CID (/W, else /DW), so that it ends where the next glyph of its line
// starts: fonts not embedded, and a font whose encoding sends each code to another CID.
TEST(PdfEngineCapture, CompositeGlyphsAdvanceByTheirDeclaredWidths) {
  const Document doc = testing::expect_open("declared_cid_widths.pdf", "glyph_spacing");
  Outcome<PageContent> content = doc.capture_page(0);
  ASSERT_TRUE(content.ok());
  std::vector<std::string> texts;
  for (const TextSpan& span : content->spans)
    texts.push_back(span.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"[CID-0 font]: abcd", "あいうえお",
                                             "Checkliste Service"}));
  for (const TextSpan& span : content->spans) {
    const std::span<const TextChar> chars = content->chars_of(span);
    for (std::size_t idx = 0; idx + 1 < chars.size(); ++idx) {
      EXPECT_NEAR(chars[idx].origin_x + chars[idx].advance, chars[idx + 1].origin_x, 0.01)
          << span.text << " glyph " << idx;
    }
  }
}

// The width a font dictionary gives the code or CID that reads a space: a composite font whose CIDs are
// the characters' codes (its /W), and none for one whose CID 32 reads no space.
TEST(PdfEngineCapture, FontsTellTheirSpaceWidth) {
  struct Case {
    const char* file;
    const char* font;
    float space_width;
  };
  const Case cases[] = {
      {"gapped_words.pdf", "DejaVuSans", 0.318F},
      {"contradicted_widths.pdf", "DejaVuSans", 0.0F},  // CIDs are glyph numbers: 32 reads nothing
  };
  for (const Case& test_case : cases) {
    const Document doc = testing::expect_open(test_case.file, "glyph_spacing");
    Outcome<PageContent> content = doc.capture_page(0);
    ASSERT_TRUE(content.ok()) << test_case.file;
    const auto font = std::find_if(content->fonts.begin(), content->fonts.end(),
                                   [&](const FontInfo& f) { return f.name == test_case.font; });
    ASSERT_NE(font, content->fonts.end()) << test_case.file;
    EXPECT_NEAR(font->space_width, test_case.space_width, 0.001F) << test_case.file;
  }
}

// Text that annotation appearances draw is page text, after the page content's, placed by the
// annotation's /Rect; what a viewer does not show (hidden, no-view, pop-up, another check box
// state) is not, and an appearance's drawings (a field's border) are not page drawings.
TEST(PdfEngineCapture, AnnotationAppearancesAddTheirText) {
  struct Placed {
    const char* text;
    double x;  // where the span starts, points
    double baseline;
  };
  struct AnnotationCase {
    const char* file;
    std::vector<std::string> spans;
    std::vector<Placed> placed;
  };
  const AnnotationCase cases[] = {
      {"annotation_text.pdf",
       {"First Name", "Subscribed", "Note:", "Alice", "Chosen", "this is a text annotation"},
       // The field's appearance box starts at its /Rect; the note's box (offset by 100, 100) too.
       {{"Alice", 152.0, 700.0}, {"this is a text annotation", 112.0, 604.0}}},
      {"field_only.pdf", {"Bob"}, {{"Bob", 152.0, 700.0}}},
  };
  for (const AnnotationCase& test_case : cases) {
    const Document doc = testing::expect_open(test_case.file, "text_fidelity");
    for (std::size_t page = 0; page < doc.page_count(); ++page) {
      Outcome<PageContent> content = doc.capture_page(page);
      ASSERT_TRUE(content.ok()) << test_case.file;
      std::vector<std::string> texts;
      for (const TextSpan& span : content->spans)
        texts.push_back(span.text);
      EXPECT_EQ(texts, test_case.spans) << test_case.file << " page " << page;
      for (const Placed& want : test_case.placed) {
        const TextSpan* span = testing::find_span(*content, want.text);
        ASSERT_NE(span, nullptr) << test_case.file << " " << want.text;
        const TextChar& first = content->chars[span->first_char];
        EXPECT_NEAR(first.origin_x, want.x, 0.01) << test_case.file << " " << want.text;
        EXPECT_NEAR(first.origin_y, want.baseline, 0.01) << test_case.file << " " << want.text;
      }
    }
  }
  // The field's frame is drawn by the page content; the inner border its appearance draws is no
  // page drawing.
  const Document field = testing::expect_open("field_only.pdf", "text_fidelity");
  Outcome<PageContent> content = field.capture_page(0);
  ASSERT_TRUE(content.ok());
  std::vector<std::pair<double, double>> frames;  // (x, width) of each rectangle
  for (const Drawing& rectangle : content->rectangles)
    frames.emplace_back(rectangle.box.x, rectangle.box.width);
  const std::vector<std::pair<double, double>> page_frame = {{150.0, 200.0}};
  EXPECT_EQ(frames, page_frame);
}

// An OCR text layer squeezes each word to its scanned width with a horizontal scale of its own:
// the words keep the size they are set in, on an upright page and on one drawn turned.
TEST(PdfEngineCapture, HorizontalScaleLeavesTheSize) {
  const Document doc = testing::expect_open("ocr_text_layer.pdf", "text_fidelity");
  for (std::size_t page = 0; page < 2; ++page) {
    Outcome<PageContent> content = doc.capture_page(page);
    ASSERT_TRUE(content.ok());
    // "committee" is drawn at 170 %, "met" at 70 %, "first" at 190 %, "day" at 80 %.
    for (const char* word : {"committee", "met", "first", "day"}) {
      bool seen = false;
      for (const TextSpan& span : content->spans) {
        if (span.text.find(word) == std::string::npos)
          continue;
        seen = true;
        EXPECT_NEAR(span.font_size, 11.0F, 0.01F) << word << " on page " << page;
      }
      EXPECT_TRUE(seen) << word << " on page " << page << ": " << testing::span_texts(*content);
    }
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
