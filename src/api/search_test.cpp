/*
 * Tests the page text search, page chunking and trailing white-space trimming. Search cases go
 * through search_one_page on page 7 and check each hit's line, character column and matched text
 * in order. The remaining tests cover snippet sharing, page order across pages, chunks for blank
 * pages and trim_end.
 */
#include "api/chunks.hpp"
#include "api/search.hpp"
#include "api/text_units.hpp"

#include <gtest/gtest.h>

namespace kivo::api {
namespace {

struct HitWant {
  uint32_t line;
  uint32_t col;
  std::string match;
};

struct SearchCase {
  const char* name;
  std::string text;
  std::string query;
  std::vector<HitWant> want;
};

TEST(Search, OnePageCases) {
  const SearchCase cases[] = {
      {"empty query finds nothing", "anything", "", {}},
      {"ascii case folded, match keeps its own case",
       "Total due: total",
       "TOTAL",
       {{1, 0, "Total"}, {1, 11, "total"}}},
      {"columns count characters, not bytes",
       "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9",
       "\xC3\xA9t\xC3\xA9",
       {{1, 0, "\xC3\xA9t\xC3\xA9"}, {1, 4, "\xC3\xA9t\xC3\xA9"}}},
      {"accented capitals are not folded", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", {}},
      {"overlapping occurrences", "aaaa", "aa", {{1, 0, "aa"}, {1, 1, "aa"}, {1, 2, "aa"}}},
      {"CRLF, empty lines and a final CR", "a\r\nb\n\nc\r", "c", {{4, 0, "c"}}},
      {"query longer than the line", "ab", "abc", {}},
      {"a blank matches the wider gaps of a justified line",
       "generates  machine   code",
       "Machine Code",
       {{1, 11, "machine   code"}}},
      {"blanks in the query match one or more in the line",
       "a b  a   b",
       "a  b",
       {{1, 0, "a b"}, {1, 5, "a   b"}}},
      {"a blank still needs a blank", "generates machinecode", "machine code", {}},
      {"a query of blanks finds each run once per start", "x  y", " ", {{1, 1, "  "}, {1, 2, " "}}},
  };
  for (const SearchCase& test_case : cases) {
    auto hits = search::search_one_page(7, test_case.text, test_case.query);
    ASSERT_EQ(hits.size(), test_case.want.size()) << test_case.name;
    for (size_t hit_idx = 0; hit_idx < hits.size(); ++hit_idx) {
      EXPECT_EQ(hits[hit_idx].page, 7u) << test_case.name;
      EXPECT_EQ(hits[hit_idx].line, test_case.want[hit_idx].line) << test_case.name;
      EXPECT_EQ(hits[hit_idx].col_start, test_case.want[hit_idx].col) << test_case.name;
      EXPECT_EQ(hits[hit_idx].match, test_case.want[hit_idx].match) << test_case.name;
    }
  }
}

// The snippet drops both "\r\n" and "\n" breaks, and the hit is on the second line.
TEST(Search, SnippetIsWholeLineWithoutBreak) {
  auto hits = search::search_one_page(1, "first\r\nThe Total line\nlast", "total");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(*hits[0].snippet, "The Total line");
  EXPECT_EQ(hits[0].line, 2u);
}

// Each unit is four characters in five bytes. Hit 2999 lies in unit 2999, after 2999×4 characters
// plus the two characters before its "x". The 3001st hit comes from the "last x" line and gets a
// snippet of its own.
TEST(Search, HitsOnOneLineShareItsSnippet) {
  // 3000 "é x " units: one line of 15000 bytes with 3000 hits. Each snippet is the whole line, held
  // once for all of them; columns count characters.
  std::string line;
  for (int unit = 0; unit < 3000; ++unit)
    line += "\u00e9 x ";
  auto hits = search::search_one_page(1, line + "\nlast x", "X");
  ASSERT_EQ(hits.size(), 3001u);
  EXPECT_EQ(*hits[0].snippet, line);
  EXPECT_EQ(hits[0].snippet.get(), hits[2999].snippet.get());
  EXPECT_EQ(hits[2999].col_start, 2999u * 4u + 2u);
  EXPECT_EQ(*hits[3000].snippet, "last x");
}

// The map iterates keys in ascending order, so page 1's two hits come before page 3's regardless
// of how the pages were listed.
TEST(Search, AllPagesInPageOrder) {
  std::map<uint64_t, std::string> pages = {{3, "x"}, {1, "x x"}};
  auto hits = search::search_all(pages, "X");
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].page, 1u);
  EXPECT_EQ(hits[1].page, 1u);
  EXPECT_EQ(hits[2].page, 3u);
  EXPECT_TRUE(search::search_all(pages, "").empty());
}

// A page of only white space gives no chunk. A page with other text keeps it untrimmed, and
// char_count counts characters: nine for "  hello  ", three for a six-byte text.
TEST(Chunks, BlankPagesGiveNoChunk) {
  EXPECT_FALSE(chunks::chunk_for_page(1, "  \n\t\r\n\xE3\x80\x80").has_value());
  auto chunk = chunks::chunk_for_page(2, "  hello  ");
  ASSERT_TRUE(chunk.has_value());
  EXPECT_EQ(chunk->text, "  hello  ");
  EXPECT_EQ(chunk->char_count, 9u);
  EXPECT_EQ(chunks::chunk_for_page(3, "\xC3\xA9\xC3\xA9\xC3\xA9")->char_count, 3u);
}

TEST(Chunks, DocumentChunksSkipBlankPages) {
  std::map<uint64_t, std::string> pages = {{1, "a"}, {2, " \n "}, {3, "c"}};
  auto chunks = chunks::chunks_by_page(pages);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].page, 1u);
  EXPECT_EQ(chunks[1].page, 3u);
}

// Only trailing white space goes: leading blanks stay, and an all-blank text becomes empty.
TEST(TextUnits, TrimEndRemovesUnicodeWhiteSpace) {
  EXPECT_EQ(trim_end("a b \n\xC2\xA0\xE3\x80\x80"), "a b");
  EXPECT_EQ(trim_end("  lead"), "  lead");
  EXPECT_EQ(trim_end("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(trim_end(" \t"), "");
}

}  // namespace
}  // namespace kivo::api
