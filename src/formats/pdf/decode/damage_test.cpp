// Damaged PDFs: what the library reports while reading a page, content streams that cannot be
// loaded, clips that enclose nothing, and the warnings the decode makes of them
// (tests/fixtures/make_hostile_fixtures.py).
#include "formats/pdf/decode/damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/engine/session.hpp"
#include "formats/pdf/engine/test_support.hpp"
#include "formats/pdf/pdf_decoder.hpp"
#include "formats/pdf/test_pdf.hpp"

namespace kivo::formats::pdf {
namespace {

// Page resources whose /F1 refers to 5 0 R. The Helvetica font dictionary below is passed to
// one_page_pdf with them, and the text tests rely on /F1 resolving to it.
const std::string kHelvetica = "<< /Font << /F1 5 0 R >> >>";
const std::string kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Uses EXPECT rather than ASSERT because the helper returns a value; the test goes on with
// whatever value() yields.
engine::Document open_page(const std::string& content) {
  engine::Outcome<engine::Document> document =
      engine::Document::open(testing::one_page_pdf(content, kHelvetica, {kFont}));
  EXPECT_TRUE(document.ok());
  return std::move(document).value();
}

// Every character at or above 0x80 becomes '?', so the expected text can be written as a plain
// ASCII string.
std::string page_text(const engine::PageContent& content) {
  std::string text;
  for (const engine::TextChar& ch : content.chars)
    text += static_cast<char>(ch.unicode < 0x80 ? ch.unicode : '?');
  return text;
}

// The junk tokens between the two text objects must produce exactly the two listed messages, with
// the repeats folded into a count. The text on both sides must still be read, so the errors do not
// stop the page.
TEST(PdfDamage, LibraryMessagesOncePerPage) {
  const engine::Document document = open_page(
      "BT /F1 12 Tf 72 700 Td (Before) Tj ET 1..5 1..5 1..5 2..75 1.2.3 1..5\n"
      "BT /F1 12 Tf 72 680 Td (After) Tj ET\n");
  engine::Outcome<engine::PageContent> page = document.capture_page(0);
  ASSERT_TRUE(page.ok());
  const std::vector<std::string> expected = {"unknown keyword: '1..5' (and 1 more like it)",
                                             "unknown keyword: '1.2.3'"};
  EXPECT_EQ(page->library_messages, expected);
  EXPECT_EQ(page_text(*page), "BeforeAfter");
}

// The library folds a warning repeated at once into a count; a page read after another that
// ended with the same warning still reports it.
TEST(PdfDamage, LibraryWarningRepeatedOnTheNextReadIsReportedAgain) {
  // The form's stream names a filter that has no decoder, yet the expected text is still read.
  // Capturing the page twice checks that the second capture reports the message again, rather than
  // treating it as a repeat of the first capture's last warning.
  engine::Outcome<engine::Document> document = engine::Document::open(testing::one_page_pdf(
      "/Fm1 Do\n", "<< /Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> >>",
      {kFont,
       testing::form_object("BT /F1 12 Tf 72 700 Td (Plain) Tj ET",
                            "/Filter /NoSuchDecode /Resources << /Font << /F1 5 0 R >> >>")}));
  ASSERT_TRUE(document.ok());
  // Each pass expects the same single message, with the pass number in the failure output.
  for (int capture = 0; capture < 2; ++capture) {
    engine::Outcome<engine::PageContent> page = document->capture_page(0);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->library_messages,
              std::vector<std::string>{"unknown filter name (NoSuchDecode)"})
        << "capture " << capture;
    EXPECT_EQ(page_text(*page), "Plain");
  }
}

TEST(PdfDamage, CleanPageHasNoLibraryMessages) {
  const engine::Document document = open_page("BT /F1 12 Tf 72 700 Td (Clean) Tj ET\n");
  engine::Outcome<engine::PageContent> page = document.capture_page(0);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page_text(*page), "Clean");
  // The streamed front() is evaluated only when the check fails, and the list is then non-empty.
  EXPECT_TRUE(page->library_messages.empty()) << page->library_messages.front();
  EXPECT_EQ(page->lost_stream_count, 0U);
}

// A clip whose path encloses nothing hides nothing; a real clip still hides what lies outside.
TEST(PdfDamage, ClipThatEnclosesNothingHidesNothing) {
  // The page text is drawn at 72 700. Clips that enclose nothing (a malformed number, no path,
  // zero height) must leave it shown. A rectangle around it must leave it shown, and one elsewhere
  // must hide it. An empty clip nested inside a real one must leave the real clip deciding.
  struct Case {
    const char* name;
    const char* clip;
    const char* text;
  };
  const Case cases[] = {
      {"malformed width", "72 500 59..275 300 re W n", "Shown"},
      {"no path at all", "W n", "Shown"},
      {"no height", "72 500 200 0 re W n", "Shown"},
      {"real clip around the text", "60 650 300 100 re W n", "Shown"},
      {"real clip elsewhere", "0 0 10 10 re W n", ""},
      {"empty clip inside a real one around the text", "60 650 300 100 re W n 0 0 0 0 re W n",
       "Shown"},
      {"empty clip inside a real one elsewhere", "0 0 10 10 re W n 0 0 0 0 re W n", ""},
  };
  for (const Case& test_case : cases) {
    // Each case wraps its clip and the text in q/Q, so every case starts from an unclipped page.
    const engine::Document document =
        open_page(std::string("q ") + test_case.clip + " BT /F1 12 Tf 72 700 Td (Shown) Tj ET Q\n");
    engine::Outcome<engine::PageContent> page = document.capture_page(0);
    ASSERT_TRUE(page.ok()) << test_case.name;
    EXPECT_EQ(page_text(*page), test_case.text) << test_case.name;
  }
}

// In the repaired fixture, page index 8 keeps its text and loses no stream. Page index 9 loses one
// stream, 49 0 R, which is listed by ref and counted.
TEST(PdfDamage, ContentStreamsPastTheCutAreLost) {
  const engine::Document document = engine::testing::expect_open("repaired_half.pdf", "hostile");
  EXPECT_TRUE(document.was_repaired());
  engine::Outcome<engine::PageContent> kept = document.capture_page(8);
  ASSERT_TRUE(kept.ok());
  EXPECT_NE(page_text(*kept).find("Page 9 line 40 of readable text"), std::string::npos);
  EXPECT_EQ(kept->lost_stream_count, 0U);
  engine::Outcome<engine::PageContent> lost = document.capture_page(9);
  ASSERT_TRUE(lost.ok());
  const std::vector<engine::Ref> lost_refs = {engine::Ref{49, 0}};
  EXPECT_EQ(lost->lost_streams, lost_refs);
  EXPECT_EQ(lost->lost_stream_count, 1U);
}

// Pages read at once from several threads: each page's messages and lost streams are its own
// (every session reports to its own list).
TEST(PdfDamage, MessagesStayWithTheirPageAcrossThreads) {
  const engine::Document document = engine::testing::expect_open("repaired_half.pdf", "hostile");
  constexpr std::size_t kThreads = 6;
  // Each thread writes only its own slot of these vectors, so the threads share no element while
  // running.
  std::vector<std::vector<std::string>> faults(kThreads);
  std::vector<std::size_t> messages_seen(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t thread_idx = 0; thread_idx < kThreads; ++thread_idx) {
    threads.emplace_back([&, thread_idx] {
      for (int round = 0; round < 4; ++round) {
        for (std::size_t page = 9; page < 18; ++page) {
          // For thread 2, the loop visits indexes 11, 12, ..., 17, 9, 10.
          const std::size_t index = 9 + (page + thread_idx) % 9;
          engine::Outcome<engine::PageContent> content = document.capture_page(index);
          const std::string own = "(" + std::to_string(40 + index) + " 0 R)";
          if (!content.ok() || content->lost_streams.size() != 1 ||
              content->lost_streams[0].num != 40 + index) {
            faults[thread_idx].push_back("page " + std::to_string(index) + ": lost streams");
            continue;
          }
          for (const std::string& message : content->library_messages) {
            ++messages_seen[thread_idx];
            if (message.find(own) == std::string::npos)
              faults[thread_idx].push_back("page " + std::to_string(index) + ": " + message);
          }
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  std::size_t seen = 0;
  for (std::size_t thread_idx = 0; thread_idx < kThreads; ++thread_idx) {
    EXPECT_EQ(faults[thread_idx], std::vector<std::string>{}) << "thread " << thread_idx;
    seen += messages_seen[thread_idx];
  }
  // Requires at least one message to have been seen, so the per-message check above did not pass
  // with nothing to check.
  EXPECT_GT(seen, 0U);  // the library did report the lost objects on some page
}

// A query that names its page (its content read again, its annotations) keeps what the library
// said for that page until taken; a query that names none keeps it for the document.
TEST(PdfDamage, MessagesOutsideCapturesAreKeptForTheirPage) {
  const engine::Document document = engine::testing::expect_open("damaged_flate.pdf", "hostile");
  ASSERT_TRUE(document.page_content(1).ok());
  ASSERT_TRUE(document.page_content(0).ok());
  // Page 0 was read too, but its content is undamaged, so its list is empty.
  EXPECT_EQ(document.take_library_messages(0).messages, std::vector<std::string>{});
  const engine::LibraryMessageReport damaged = document.take_library_messages(1);
  ASSERT_FALSE(damaged.messages.empty());
  EXPECT_EQ(damaged.messages.front(), "zlib error: invalid distance too far back");
  // A second take finds nothing, and the document's list was never given the page's messages.
  EXPECT_EQ(document.take_library_messages(1).messages, std::vector<std::string>{});
  EXPECT_EQ(document.take_library_messages(std::nullopt).messages, std::vector<std::string>{});

  // Loads the Contents ref straight from the page dictionary, so the read names no page.
  const engine::Object* contents = document.load(document.pages()[1].ref)->get("Contents");
  ASSERT_TRUE(contents != nullptr && contents->is_ref());
  ASSERT_TRUE(document.stream_data(contents->ref()).ok());
  EXPECT_EQ(document.take_library_messages(std::nullopt).messages, damaged.messages);
  EXPECT_EQ(document.take_library_messages(1).messages, std::vector<std::string>{});
}

// Content read again for many pages at once: each page keeps the messages about its own stream.
TEST(PdfDamage, KeptMessagesStayWithTheirPageAcrossThreads) {
  const engine::Document document = engine::testing::expect_open("repaired_half.pdf", "hostile");
  constexpr std::size_t kThreads = 6;
  std::vector<std::thread> threads;
  for (std::size_t thread_idx = 0; thread_idx < kThreads; ++thread_idx) {
    threads.emplace_back([&document, thread_idx] {
      for (std::size_t page = 0; page < 18; ++page)
        (void)document.page_content((page + 3 * thread_idx) % 18);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t index = 0; index < 18; ++index) {
    const std::vector<std::string> messages = document.take_library_messages(index).messages;
    const std::string own = "(" + std::to_string(40 + index) + " 0 R)";
    if (index < 9) {
      EXPECT_EQ(messages, std::vector<std::string>{}) << "page " << index;
      continue;
    }
    ASSERT_FALSE(messages.empty()) << "page " << index;
    for (const std::string& message : messages) {
      if (message.find(" 0 R)") != std::string::npos) {
        EXPECT_NE(message.find(own), std::string::npos) << "page " << index << ": " << message;
      }
    }
    EXPECT_TRUE(std::any_of(
        messages.begin(), messages.end(),
        [&own](const std::string& message) { return message.find(own) != std::string::npos; }))
        << "page " << index;
  }
}

// A capture that fails still returns what the library said. The error must carry "recursive type3
// font" among those messages, and the error's own message must not be repeated in that list.
TEST(PdfDamage, FailedCaptureKeepsWhatTheLibrarySaid) {
  const engine::Document document =
      engine::testing::expect_open("type3_self_drawing.pdf", "hostile");
  engine::Outcome<engine::PageContent> page = document.capture_page(0);
  ASSERT_FALSE(page.ok());
  const std::vector<std::string>& said = page.error().library_messages;
  EXPECT_NE(std::find(said.begin(), said.end(), "recursive type3 font"), said.end());
  EXPECT_EQ(std::find(said.begin(), said.end(), page.error().message), said.end());
}

// Messages folded into one list keep the bounds and the folding of one page's list.
TEST(PdfDamage, KeptMessagesFoldAsOnePage) {
  engine::detail::LibraryMessages kept;
  kept.texts = {"ignoring CMap range (32-32) that is outside of the codespace", "syntax error"};
  kept.similar = {2, 0};
  engine::detail::LibraryMessages more;
  more.texts = {"syntax error", "ignoring CMap range (40-41) that is outside of the codespace",
                "zlib error"};
  more.similar = {0, 1, 0};
  more.left_out = 3;
  kept.absorb(more);
  EXPECT_EQ(kept.reported(),
            (std::vector<std::string>{
                "ignoring CMap range (32-32) that is outside of the codespace (and 4 more like it)",
                "syntax error", "zlib error"}));
  EXPECT_EQ(kept.left_out, 3U);
  // Twenty new messages "message a" to "message t" fill the list up to the bound, ending at
  // "message m", the 13th. The other 7 are added to left_out.
  engine::detail::LibraryMessages many;
  for (int idx = 0; idx < 20; ++idx) {
    many.texts.push_back("message " + std::string(1, static_cast<char>('a' + idx)));
    many.similar.push_back(0);
  }
  kept.absorb(many);
  EXPECT_EQ(kept.texts.size(), engine::kMaxLibraryMessagesPerPage);
  EXPECT_EQ(kept.texts.back(), "message m");
  EXPECT_EQ(kept.left_out, 3U + 7U);
}

// Renders each warning as model::to_string does: "[pN] Kind: message" for a page warning, and
// "Kind: message" without a page, as the expectations below show.
std::vector<std::string> shown(const std::vector<model::Warning>& warnings) {
  std::vector<std::string> out;
  for (const model::Warning& warning : warnings)
    out.push_back(model::to_string(warning));
  return out;
}

// Trace: 2 listed refs with a count of 3 give "and 1 more". The BrotliDecode message becomes its
// own filter warning. The "(49 0 R)" message is dropped because it repeats the lost stream. Only
// the syntax error remains, with the 2 left out.
TEST(PdfDamage, PageWarnings) {
  engine::PageContent lost;
  lost.lost_streams = {engine::Ref{49, 0}, engine::Ref{50, 0}};
  lost.lost_stream_count = 3;
  lost.library_messages = {"object out of range (49 0 R); xref size 49",
                           "unknown filter name (BrotliDecode)", "syntax error in content stream"};
  lost.library_messages_left_out = 2;
  decode::damage::DamageTally tally;
  std::vector<model::Warning> warnings;
  decode::damage::append_page_warnings(&lost, {}, 4, tally, warnings);
  EXPECT_EQ(shown(warnings),
            (std::vector<std::string>{
                "[p4] PartialExtraction: Page 4: content stream 49 0 R, 50 0 R and 1 more cannot "
                "be loaded; what it draws is missing",
                "[p4] PartialExtraction: Page 4: stream filter /BrotliDecode is not supported; the "
                "data it encodes cannot be read",
                "[p4] MalformedContent: Page 4: errors in the page's content: syntax error in "
                "content stream; and 2 more"}));
  EXPECT_TRUE(tally.unknown_filter);
}

// What the library said for a page outside its capture joins the capture's messages once; a page
// that could not be captured still gets its messages.
TEST(PdfDamage, KeptMessagesJoinThePageWarning) {
  engine::PageContent content;
  content.library_messages = {"syntax error in content stream"};
  const engine::LibraryMessageReport noted{{"syntax error in content stream", "zlib error"}, 1};
  decode::damage::DamageTally tally;
  std::vector<model::Warning> warnings;
  decode::damage::append_page_warnings(&content, noted, 3, tally, warnings);
  decode::damage::append_page_warnings(nullptr, {{"recursive type3 font"}, 0}, 5, tally, warnings);
  decode::damage::append_page_warnings(nullptr, {}, 6, tally, warnings);
  EXPECT_EQ(shown(warnings),
            (std::vector<std::string>{
                "[p3] MalformedContent: Page 3: errors in the page's content: syntax error in "
                "content stream; zlib error; and 1 more",
                "[p5] MalformedContent: Page 5: errors in the page's content: recursive type3 "
                "font"}));
}

// 103 pages with 2 messages each: pages 0 to 99 are warned, so warning 99 is page 99 (pages - 4).
// Pages 100 to 102 are counted, 3 pages with 6 messages. The clean document adds nothing before
// that summary, so the summary is last.
TEST(PdfDamage, PagesWithMessagesAreBoundedPerDocument) {
  engine::PageContent content;
  content.library_messages = {"syntax error in content stream", "unknown keyword: 'x'"};
  decode::damage::DamageTally tally;
  std::vector<model::Warning> warnings;
  const std::uint32_t pages = decode::damage::kMaxPagesWithMessages + 3;
  for (std::uint32_t page = 0; page < pages; ++page)
    decode::damage::append_page_warnings(&content, {}, page, tally, warnings);
  const engine::Document clean = open_page("BT /F1 12 Tf 72 700 Td (Clean) Tj ET");
  // A clean document is used so that the closing call adds only the summary of left-out pages.
  decode::damage::append_closing_warnings(clean, {}, tally, warnings);
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings[decode::damage::kMaxPagesWithMessages - 1].page, pages - 4);
  EXPECT_EQ(model::to_string(warnings.back()),
            "MalformedContent: Errors in the content of 3 more page(s) were left out (6 "
            "message(s)); only the first 100 pages with errors are reported");
  EXPECT_TRUE(std::none_of(warnings.begin(), warnings.end(), [](const model::Warning& warning) {
    return warning.page == decode::damage::kMaxPagesWithMessages;
  }));
}

// 102 pages, each with a lost stream and a link warning. The first 100 pages give 2 warnings each,
// so warning 199 belongs to page 99 (pages - 3). The empty link list changes no count. Closing
// adds the 2 summaries for pages 100 and 101.
TEST(PdfDamage, LostStreamsAndLinksAreNamedForTheFirstPagesThenCounted) {
  engine::PageContent lost;
  lost.lost_streams = {engine::Ref{49, 0}};
  lost.lost_stream_count = 1;
  decode::damage::DamageTally tally;
  std::vector<model::Warning> warnings;
  const std::uint32_t pages = decode::damage::kMaxPagesWithMessages + 2;
  for (std::uint32_t page = 0; page < pages; ++page) {
    decode::damage::append_page_warnings(&lost, {}, page, tally, warnings);
    decode::damage::append_link_warnings(
        {model::Warning{"Page " + std::to_string(page) +
                            ": failed to extract link annotations: /Annots is not an array",
                        page, model::WarningKind::PartialExtraction}},
        tally, warnings);
  }
  decode::damage::append_link_warnings({}, tally, warnings);
  const engine::Document clean = open_page("BT /F1 12 Tf 72 700 Td (Clean) Tj ET");
  decode::damage::append_closing_warnings(clean, {}, tally, warnings);
  ASSERT_EQ(warnings.size(), 2 * decode::damage::kMaxPagesWithMessages + 2);
  EXPECT_EQ(warnings[2 * decode::damage::kMaxPagesWithMessages - 1].page, pages - 3);
  EXPECT_EQ(shown(std::vector<model::Warning>(warnings.end() - 2, warnings.end())),
            (std::vector<std::string>{
                "PartialExtraction: Content streams of 2 more page(s) cannot be loaded (2 "
                "stream(s)); what they draw is missing; only the first 100 such pages are named",
                "PartialExtraction: Link annotations of 2 more page(s) cannot be read; only the "
                "first 100 such pages are named"}));
}

// The library stops reading a page after 100 syntax errors and says so in its 101st message:
// that notice is kept past the bound of a page's messages and of the pages named.
TEST(PdfDamage, NoticeThatContentWasLeftUnreadPassesEveryBound) {
  std::string content = "BT /F1 12 Tf 72 700 Td (Before) Tj ET\n";
  for (int idx = 0; idx < 100; ++idx)
    content += std::string("junk") + static_cast<char>('a' + idx / 26) +
               static_cast<char>('a' + idx % 26) + "\n";
  content += "BT /F1 12 Tf 72 680 Td (After) Tj ET\n";
  const engine::Document document = open_page(content);
  engine::Outcome<engine::PageContent> page = document.capture_page(0);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page_text(*page), "Before");
  const std::string notice = "too many syntax errors; ignoring rest of page";
  ASSERT_EQ(page->library_messages.size(), engine::kMaxLibraryMessagesPerPage + 1);
  EXPECT_EQ(page->library_messages.back(), notice);
  EXPECT_EQ(page->library_messages_left_out, 84U);

  // Starting the tally at the bound shows that the notice is still warned about. "and 100 more" is
  // the 84 left out plus the kMaxLibraryMessagesPerPage other messages that were dropped beyond
  // the bound.
  decode::damage::DamageTally tally;
  tally.pages_reported = decode::damage::kMaxPagesWithMessages;
  std::vector<model::Warning> warnings;
  decode::damage::append_page_warnings(&*page, {}, 7, tally, warnings);
  EXPECT_EQ(shown(warnings),
            std::vector<std::string>{"[p7] MalformedContent: Page 7: errors in the page's "
                                     "content: too many syntax errors; ignoring rest of page; "
                                     "and 100 more"});

  // A report already at the per-page bound: merging in the notice and "other" keeps the notice
  // past the bound and counts "other" as left out.
  const engine::LibraryMessageReport full{
      {page->library_messages.begin(),
       page->library_messages.begin() + engine::kMaxLibraryMessagesPerPage},
      0};
  const engine::LibraryMessageReport both = decode::damage::merged(full, {{notice, "other"}, 0});
  EXPECT_EQ(both.messages.back(), notice);
  EXPECT_EQ(both.left_out, 1U);
}

// On failure, the failed EXPECT is recorded and an empty result is returned, so later checks fail
// on its contents instead of stopping the test.
model::DecodeResult decode_hostile(const std::string& name) {
  Result<model::DecodeResult> result =
      PdfDecoder().decode(engine::testing::read_fixture(name, "hostile"));
  EXPECT_TRUE(result.ok()) << name;
  return result.ok() ? std::move(result).value() : model::DecodeResult{};
}

// The repaired fixture's first warning must be the repair warning, quoting the three opening
// messages in parentheses. Page 17's lost stream 57 0 R must be named. A filter-free file must not
// set undecodable_data.
TEST(PdfDamage, DecodeTellsWhatWasLost) {
  const model::DecodeResult repaired = decode_hostile("repaired_half.pdf");
  const std::vector<std::string> repaired_warnings = shown(repaired.warnings);
  ASSERT_FALSE(repaired_warnings.empty());
  EXPECT_EQ(repaired_warnings.front(),
            "MalformedContent: PDF file is damaged and was repaired: its cross-reference table "
            "was rebuilt from the objects found (cannot find startxref; trying to repair broken "
            "xref; repairing PDF document)");
  EXPECT_NE(std::find(repaired_warnings.begin(), repaired_warnings.end(),
                      "[p17] PartialExtraction: Page 17: content stream 57 0 R cannot be loaded; "
                      "what it draws is missing"),
            repaired_warnings.end());
  EXPECT_FALSE(repaired.undecodable_data);

  // This fixture must decode with no warning of any kind.
  EXPECT_EQ(shown(decode_hostile("repaired_whole.pdf").warnings), std::vector<std::string>{});

  // A BrotliDecode filter must give the document-level filter warning and set undecodable_data.
  const model::DecodeResult brotli = decode_hostile("brotli_object_stream.pdf");
  const std::vector<std::string> brotli_warnings = shown(brotli.warnings);
  EXPECT_NE(std::find(brotli_warnings.begin(), brotli_warnings.end(),
                      "PartialExtraction: stream filter /BrotliDecode is not supported; the data "
                      "it encodes cannot be read"),
            brotli_warnings.end());
  EXPECT_TRUE(brotli.undecodable_data);
}

}  // namespace
}  // namespace kivo::formats::pdf
