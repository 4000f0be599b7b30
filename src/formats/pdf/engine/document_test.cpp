/*
 * Checks Document against fixture files: opening, page counts, encryption and permission state,
 * repair of broken files, capture of a page into spans, characters, fonts, paths, lines and
 * rectangles, and link annotations. Each call returns an Outcome that is either a value or an
 * error carrying a message, so each test asserts ok() before dereferencing it. Page indices are
 * zero-based, and an index past the last page gives an error. The last test shares one Document
 * across eight threads to check that capture_page can run concurrently.
 */
#include "formats/pdf/engine/document.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::engine {
namespace {

using testing::find_span;
using testing::open_fixture;
using testing::span_texts;

// span_texts joins the page's spans with "|" in capture order. The rest of the test checks the
// geometry of the first character of "Hello World", all in unrotated user space.
TEST(PdfEngineDocument, OpensPlainDocumentAndCapturesText) {
  Outcome<Document> doc = open_fixture("plain.pdf");
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  EXPECT_EQ(doc->page_count(), 2U);
  EXPECT_FALSE(doc->is_encrypted());
  EXPECT_FALSE(doc->was_repaired());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok()) << page.error().message;
  EXPECT_EQ(span_texts(*page), "Bold Title|Hello World|Red italic");

  const TextSpan* hello = find_span(*page, "Hello World");
  ASSERT_NE(hello, nullptr);
  const TextChar& h = page->chars_of(*hello).front();
  EXPECT_EQ(h.unicode, U'H');
  EXPECT_NEAR(h.origin_x, 72.0, 0.01);
  EXPECT_NEAR(h.origin_y, 700.0, 0.01);  // user space, y up: the baseline drawn at y = 700
  // The glyph box straddles the baseline: its bottom lies below y = 700 and its top above 708.
  EXPECT_LT(h.box.y, 700.0);
  EXPECT_GT(h.box.y + h.box.height, 708.0);
  EXPECT_NEAR(h.font_size, 12.0F, 0.01F);
  EXPECT_NEAR(h.rotation, 0.0F, 0.01F);
  // Worked number: 12 × 0.722 = 8.664 points.
  EXPECT_NEAR(h.advance, 12.0 * 0.722, 0.01);  // Helvetica "H" is 722/1000 em
  // "Hello World" has 11 characters, counting the space, so the space is captured as a character
  // too.
  EXPECT_EQ(page->chars_of(*hello).size(), 11U);
}

TEST(PdfEngineDocument, FontFactsAndColours) {
  Outcome<Document> doc = open_fixture("plain.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok());
  struct Case {
    const char* span;
    const char* font;
    std::uint16_t weight;
    bool italic;
    Rgb fill;
  };
  const Case cases[] = {
      {"Bold Title", "Helvetica-Bold", 700, false, {0, 0, 0}},
      {"Hello World", "Helvetica", 400, false, {0, 0, 0}},
      {"Red italic", "Times-Italic", 400, true, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const TextSpan* span = find_span(*page, c.span);
    ASSERT_NE(span, nullptr) << c.span;
    const FontInfo& font = page->fonts.at(span->font);
    EXPECT_EQ(font.name, c.font) << c.span;
    EXPECT_EQ(font.weight, c.weight) << c.span;
    // Bold is derived from the weight: 700 gives true and 400 gives false, with 600 as the
    // threshold.
    EXPECT_EQ(font.bold, c.weight >= 600) << c.span;
    EXPECT_EQ(font.italic, c.italic) << c.span;
    // fill is optional, so it is asserted present before its components are compared.
    ASSERT_TRUE(span->fill.has_value()) << c.span;
    EXPECT_EQ(*span->fill, c.fill) << c.span;
  }
}

TEST(PdfEngineDocument, PathsLinesAndRectangles) {
  Outcome<Document> doc = open_fixture("plain.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok());
  // line, filled rect, filled+stroked rect (one record for B), CMYK circle
  ASSERT_EQ(page->paths.size(), 4U);
  EXPECT_FLOAT_EQ(page->paths[0].line_width, 2.0F);
  EXPECT_EQ(page->paths[0].stroke, (Rgb{0, 0, 1}));
  EXPECT_FALSE(page->paths[0].fill.has_value());
  // Path 2 is the record for the fill-and-stroke operator. A single record carries both its fill
  // and its green stroke.
  EXPECT_TRUE(page->paths[2].fill.has_value());
  EXPECT_EQ(page->paths[2].stroke, (Rgb{0, 1, 0}));
  EXPECT_EQ(page->paths[3].fill, (Rgb{1, 1, 0}));  // CMYK yellow without colour management
  // The CMYK circle is counted among the paths but is classified neither as a line nor as a
  // rectangle.
  EXPECT_NEAR(page->paths[3].box.x, 420.0, 0.01);
  EXPECT_NEAR(page->paths[3].box.width, 60.0, 0.01);

  // Path 0, the blue stroke, is also reported as a line. Its box runs from x 72 to 300 at y 650,
  // giving width 228 and height 0.
  ASSERT_EQ(page->lines.size(), 1U);
  const Drawing& line = page->lines[0];
  EXPECT_NEAR(line.box.x, 72.0, 0.01);
  EXPECT_NEAR(line.box.y, 650.0, 0.01);
  EXPECT_NEAR(line.box.width, 228.0, 0.01);
  EXPECT_NEAR(line.box.height, 0.0, 0.01);
  EXPECT_TRUE(line.stroked);

  // The rectangles keep path order: the fill-only one first, then the one both filled and stroked
  // with line width 1.
  ASSERT_EQ(page->rectangles.size(), 2U);
  EXPECT_NEAR(page->rectangles[0].box.x, 72.0, 0.01);
  EXPECT_NEAR(page->rectangles[0].box.height, 50.0, 0.01);
  EXPECT_TRUE(page->rectangles[0].filled);
  EXPECT_FALSE(page->rectangles[0].stroked);
  EXPECT_TRUE(page->rectangles[1].filled);
  EXPECT_TRUE(page->rectangles[1].stroked);
  EXPECT_FLOAT_EQ(page->rectangles[1].line_width, 1.0F);
}

// The link's rectangle is compared as the four numbers x0, y0, x1, y1, exactly as given and
// without normalising.
TEST(PdfEngineDocument, LinkAnnotationsKeepRawRectangles) {
  Outcome<Document> doc = open_fixture("plain.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<std::vector<Annotation>> links = doc->page_annotations(0);
  ASSERT_TRUE(links.ok()) << links.error().message;
  ASSERT_EQ(links->size(), 1U);
  const Annotation& link = links->front();
  EXPECT_EQ(link.subtype, "Link");
  EXPECT_EQ(link.action_type, "URI");
  EXPECT_EQ(link.action_uri, "https://example.com/a");
  ASSERT_TRUE(link.rect.has_value());
  EXPECT_EQ(*link.rect, (std::array<double, 4>{72, 695, 150, 712}));
  Outcome<std::vector<Annotation>> none = doc->page_annotations(1);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  // Page 1 gives an empty list, while index 2 is past the two pages and gives an error rather than
  // an empty list.
  EXPECT_FALSE(doc->page_annotations(2).ok());
}

// The spans run across the row: the left column's first line is followed by the right column's
// first line, which begins at x 320, rather than by the next left line.
TEST(PdfEngineDocument, TwoColumnsGiveSeparateSpans) {
  Outcome<Document> doc = open_fixture("two_column.pdf");
  ASSERT_TRUE(doc.ok());
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page->spans.size(), 6U);
  EXPECT_EQ(page->spans[0].text, "Left column line 1");
  EXPECT_EQ(page->spans[1].text, "Right column line 1");
  EXPECT_NEAR(page->spans[1].box.x, 320.0, 0.01);
}

// Page 0 carries /Rotate 90, but the captured text stays unrotated with its baseline at y 500.
// Page 1 draws its text itself turned 90°: the characters keep x 300 while y increases.
TEST(PdfEngineDocument, RotationIsUserSpace) {
  Outcome<Document> doc = open_fixture("rotated.pdf");
  ASSERT_TRUE(doc.ok());
  ASSERT_EQ(doc->page_count(), 2U);
  EXPECT_EQ(doc->pages()[0].rotate, 90);
  Outcome<PageContent> rotated_page = doc->capture_page(0);
  ASSERT_TRUE(rotated_page.ok());
  ASSERT_EQ(rotated_page->spans.size(), 1U);
  EXPECT_NEAR(rotated_page->spans[0].rotation, 0.0F, 0.01F);  // /Rotate is not applied
  EXPECT_NEAR(rotated_page->chars[0].origin_y, 500.0, 0.01);

  Outcome<PageContent> turned = doc->capture_page(1);
  ASSERT_TRUE(turned.ok());
  ASSERT_EQ(turned->spans.size(), 1U);
  EXPECT_EQ(turned->spans[0].text, "Turned text");
  EXPECT_NEAR(turned->spans[0].rotation, 90.0F, 0.01F);
  EXPECT_NEAR(turned->chars[1].origin_x, 300.0, 0.01);
  EXPECT_GT(turned->chars[1].origin_y, turned->chars[0].origin_y);
}

// With an empty user password the document opens decrypted, so both content and annotation strings
// read as on the plain page. With a secret user password the page count is still known, but
// capture fails with the message shown.
TEST(PdfEngineDocument, EncryptedDocuments) {
  Outcome<Document> empty_user = open_fixture("encrypted_empty_user.pdf");
  ASSERT_TRUE(empty_user.ok()) << empty_user.error().message;
  EXPECT_TRUE(empty_user->is_encrypted());
  EXPECT_FALSE(empty_user->needs_password());
  Outcome<PageContent> page = empty_user->capture_page(0);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(span_texts(*page), "Bold Title|Hello World|Red italic");
  Outcome<std::vector<Annotation>> links = empty_user->page_annotations(0);
  ASSERT_TRUE(links.ok());
  ASSERT_EQ(links->size(), 1U);
  EXPECT_EQ(links->front().action_uri, "https://example.com/a");  // strings are decrypted too

  Outcome<Document> secret = open_fixture("encrypted_user_secret.pdf");
  ASSERT_TRUE(secret.ok()) << secret.error().message;
  EXPECT_TRUE(secret->is_encrypted());
  EXPECT_TRUE(secret->needs_password());
  EXPECT_EQ(secret->page_count(), 2U);
  Outcome<PageContent> locked = secret->capture_page(0);
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error().message, "document needs a password");
}

// Only the two cases where copying is refused or a password is required report extraction as not
// allowed.
TEST(PdfEngineDocument, ExtractionPermissionComesFromThePermissionBits) {
  struct Case {
    const char* file;
    bool allowed;
  };
  const Case cases[] = {
      {"plain.pdf", true},
      {"encrypted_empty_user.pdf", true},          // every permission granted
      {"encrypted_accessibility_only.pdf", true},  // no copying, extraction for accessibility
      {"encrypted_no_copy.pdf", false},            // revision 2 without the copy bit
      {"encrypted_user_secret.pdf", false},        // needs a password
  };
  for (const Case& item : cases) {
    Outcome<Document> document = open_fixture(item.file);
    ASSERT_TRUE(document.ok()) << item.file;
    EXPECT_EQ(document->text_extraction_allowed(), item.allowed) << item.file;
  }
}

// junk.pdf must fail with a non-empty message. Every other file opens, and only cyclic_pages and
// count_2_31 record warnings.
TEST(PdfEngineDocument, MalformedInputs) {
  struct Case {
    const char* file;
    bool opens;
    std::size_t pages;
    const char* first_page_text;  // nullptr: not checked
    bool warns;
  };
  const Case cases[] = {
      {"junk.pdf", false, 0, nullptr, false},
      {"truncated.pdf", true, 2, nullptr, false},
      {"bad_xref.pdf", true, 1, "Still readable", false},
      {"cyclic_pages.pdf", true, 1, "Cyclic tree", true},
      {"count_2_31.pdf", true, 1, "One page only", true},
      {"cyclic_form.pdf", true, 1, "Before form|In form", false},
  };
  for (const Case& c : cases) {
    Outcome<Document> doc = open_fixture(c.file);
    ASSERT_EQ(doc.ok(), c.opens) << c.file;
    if (!doc.ok()) {
      EXPECT_FALSE(doc.error().message.empty()) << c.file;
      continue;
    }
    EXPECT_EQ(doc->page_count(), c.pages) << c.file;
    EXPECT_EQ(!doc->warnings().empty(), c.warns) << c.file;
    // Every page is captured once and its outcome ignored; the test only requires these calls to
    // return. The first page's text is then checked only where the table gives it.
    for (std::size_t idx = 0; idx < doc->page_count(); ++idx)
      (void)doc->capture_page(idx);
    if (c.first_page_text != nullptr) {
      Outcome<PageContent> page = doc->capture_page(0);
      ASSERT_TRUE(page.ok()) << c.file << ": " << page.error().message;
      EXPECT_EQ(span_texts(*page), c.first_page_text) << c.file;
    }
  }
}

// A catalog without a page tree: its page object, still in the file, is read in the tree's place;
// with no page object to be found either, the count is an error.
TEST(PdfEngineDocument, MissingPageTreeIsAPageCountError) {
  Outcome<Document> doc = open_fixture("no_page_tree.pdf");
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  EXPECT_EQ(doc->page_count(), 1U);
  ASSERT_TRUE(doc->page_tree_lost().has_value());
  EXPECT_EQ(*doc->page_tree_lost(), "cannot find page tree");
  Outcome<PageContent> page = doc->capture_page(0);
  ASSERT_TRUE(page.ok()) << page.error().message;
  // This fixture opens without error, yet page_count is 0 and no lost page tree is reported. The
  // cause only surfaces through count_pages, as the object stream error shown.
  Outcome<Document> hidden =
      Document::open(testing::read_fixture("brotli_object_stream.pdf", "hostile"));
  ASSERT_TRUE(hidden.ok()) << hidden.error().message;
  EXPECT_EQ(hidden->page_count(), 0U);
  EXPECT_FALSE(hidden->page_tree_lost().has_value());
  Outcome<std::size_t> count = hidden->count_pages();
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.error().message, "corrupt object stream (6 0 R)");
  Outcome<Document> plain = open_fixture("plain.pdf");
  ASSERT_TRUE(plain.ok());
  // On a well-formed file count_pages agrees with page_count: 2.
  ASSERT_TRUE(plain->count_pages().ok());
  EXPECT_EQ(*plain->count_pages(), 2U);
}

TEST(PdfEngineDocument, BadXrefIsRepaired) {
  Outcome<Document> doc = open_fixture("bad_xref.pdf");
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(doc->was_repaired());
}

// The file declares a page count, but only the pages actually found are counted, so
// capture_page(1) is out of range.
TEST(PdfEngineDocument, CountClaimDoesNotDrivePageCount) {
  Outcome<Document> doc = open_fixture("count_2_31.pdf");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->page_count(), 1U);
  EXPECT_TRUE(doc->declared_page_count().has_value());
  EXPECT_FALSE(doc->capture_page(1).ok());
}

// Eight threads each capture page idx % 2 five times through the same Document. Each thread writes
// only its own slot of texts, so the vector itself needs no lock.
TEST(PdfEngineDocument, QueriesFromSeveralThreads) {
  Outcome<Document> doc = open_fixture("plain.pdf");
  ASSERT_TRUE(doc.ok());
  std::vector<std::string> texts(8);
  std::vector<std::thread> threads;
  for (std::size_t idx = 0; idx < texts.size(); ++idx) {
    threads.emplace_back([&doc, &texts, idx] {
      for (int round = 0; round < 5; ++round) {
        Outcome<PageContent> page = doc->capture_page(idx % 2);
        // A failed capture stores its error message in place of the text, so a failure shows up in
        // the comparison below.
        texts[idx] = page.ok() ? span_texts(*page) : page.error().message;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t idx = 0; idx < texts.size(); ++idx) {
    // Even slots read page 0's three spans, and odd slots read page 1's single span.
    EXPECT_EQ(texts[idx], idx % 2 == 0 ? "Bold Title|Hello World|Red italic" : "Second page")
        << idx;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
