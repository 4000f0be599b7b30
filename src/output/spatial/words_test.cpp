#include "output/spatial/words.hpp"

#include "output/spatial/page_steps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kivo::output::spatial {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A character of height 10 and width 5 in font 0 unless told otherwise.
PdfChar ch(char32_t c, float x, float y, std::uint32_t font = 0, float height = 10.0f,
           float width = 5.0f) {
  return PdfChar{c, x, y, width, height, font, 400, false};
}

// Characters of text laid left to right from x with no gaps.
std::vector<PdfChar> line(std::u32string_view text, float x, float y, std::uint32_t font = 0) {
  std::vector<PdfChar> out;
  for (char32_t c : text) {
    out.push_back(ch(c, x, y, font));
    x += 5.0f;
  }
  return out;
}

std::vector<PdfChar> concat(std::initializer_list<std::vector<PdfChar>> parts) {
  std::vector<PdfChar> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Words as "text" with "<" for a leading and ">" for a trailing space flag, joined by "|".
std::string show(const std::vector<words::RawWord>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty())
      out += "|";
    if (w.leading_space)
      out += "<";
    out += w.text;
    if (w.trailing_space)
      out += ">";
  }
  return out;
}

std::vector<FontInfo> two_fonts() {
  FontTable table(false);
  table.intern("ABCDEF+Alpha");
  table.intern("Beta");
  return {table.fonts().begin(), table.fonts().end()};
}

TEST(SpatialWords, GroupCharsIntoWords) {
  struct Case {
    const char* name;
    std::vector<PdfChar> chars;
    std::string want;
  };
  const Case kCases[] = {
      {"no characters", {}, ""},
      {"only spaces and controls", {ch(U' ', 0, 0), ch(U'\x01', 5, 0), ch(U'\x85', 10, 0)}, ""},
      {"space inside a run", line(U"ab cd", 0, 0), "ab cd"},
      {"space in another font joins the letter's group",
       concat({line(U"ab", 0, 0), {ch(U' ', 10, 0, 1)}, line(U"cd", 15, 0)}), "ab cd"},
      {"space far below the letter keeps its own font",
       concat({line(U"ab", 0, 0), {ch(U' ', 10, -6, 1)}}), "ab"},
      {"leading space flag", concat({{ch(U' ', 0, 0)}, line(U"ab", 5, 0)}), "<ab"},
      {"trailing space flag", line(U"ab ", 0, 0), "ab>"},
      {"no-break space trimmed without a flag", line(U"ab\u00A0", 0, 0), "ab"},
      {"gap of exactly 0.3 of the height joins, as a word break",
       {ch(U'a', 0, 0), ch(U'b', 8, 0)},
       "a b"},
      {"gap above 0.3 of the height splits", {ch(U'a', 0, 0), ch(U'b', 8.1f, 0)}, "a|b"},
      {"overlap beyond 0.3 of the height splits",
       {ch(U'a', 10, 0), ch(U'b', 11.9f, 0, 0, 10, 0.1f)},
       "a|b"},
      {"dy of exactly half the height splits", {ch(U'a', 0, 0), ch(U'b', 5, 5)}, "b|a"},
      {"top line first", concat({line(U"low", 0, 0), line(U"high", 0, 100)}), "high|low"},
      {"a font group that starts left of the previous one's end is separate",
       concat({line(U"ab", 0, 0, 1), line(U"cd", 10, 0, 0)}), "cd|ab"},
      {"a font group that continues the previous one's end joins it",
       concat({line(U"ab", 0, 0, 0), line(U"cd", 10, 0, 1)}), "abcd"},
      {"y differing in the last digit separates",
       concat({line(U"ab", 0, 0), line(U"cd", 10, 0.00001f)}), "cd|ab"},
      {"equal keys keep extraction order",
       {ch(U'x', 0, 0, 0, 10, 0.5f), ch(U'y', 0, 0, 0, 10, 0.5f)},
       "xy"},
      {"equal keys keep extraction order, reversed",
       {ch(U'y', 0, 0, 0, 10, 0.5f), ch(U'x', 0, 0, 0, 10, 0.5f)},
       "yx"},
      {"control sorted first is skipped", concat({{ch(U'\x02', 0, 100)}, line(U"ab", 10, 50)}),
       "ab"},
      {"after a skipped first control, a char at x 0 joins the zero state",
       concat({{ch(U'\x02', 0, 100)}, {ch(U'a', 0, 2), ch(U'b', 5, 2)}}), "ab"},
      {"a glyph of another font drawn between two touching glyphs is read in its place",
       {ch(U'0', 0, 0), ch(U'.', 5, -0.1f, 1, 10, 2.5f), ch(U'8', 7.6f, 0)},
       "0.8"},
      {"a word's first letter in another font after the space before it is read in its place",
       concat({line(U"and ", 0, 0), {ch(U'r', 20, 0, 1, 10, 2.5f)}, line(U"ead", 22.5f, 0)}),
       "and read"},
      {"a first letter in another font kerned into the next one is read in its place",
       concat({line(U"and ", 0, 0), {ch(U't', 20, 0, 1, 10, 3.0f)}, line(U"ext", 21.9f, 0)}),
       "and text"},
  };
  const std::vector<FontInfo> fonts = two_fonts();
  for (const Case& c : kCases) {
    EXPECT_EQ(show(words::group_chars_into_words(c.chars, fonts)), c.want) << c.name;
  }
}

// Words set apart by gaps instead of drawn spaces, in a 10-point font whose box is 11.64 high (a run's gap
// reaches 3.49): a gap of 3.84 is a little wider than the 3.18 the file gives the font's space.
TEST(SpatialWords, WordSpacesSetAsGapsInTheFontsOwnMeasure) {
  const auto glyph = [](char32_t c, float x, std::uint32_t font = 0) {
    PdfChar out = ch(c, x, 700, font, 11.64f, 6.0f);
    out.size = 10.0f;
    return out;
  };
  std::vector<FontInfo> with_space = two_fonts();
  with_space[0].space_width = 0.318f;
  struct Case {
    const char* name;
    std::vector<PdfChar> chars;  // content order
    const std::vector<FontInfo>* fonts;
    std::string want;
  };
  const std::vector<FontInfo> without_space = two_fonts();
  const Case cases[] = {
      {"a gap a little wider than the space, between glyphs drawn one after the other",
       {glyph('a', 0), glyph('b', 6), glyph('c', 15.84f), glyph('d', 21.84f)}, &with_space,
       "ab cd"},
      {"the same gap where the file gives no space width",
       {glyph('a', 0), glyph('b', 6), glyph('c', 15.84f), glyph('d', 21.84f)}, &without_space,
       "ab|cd"},
      {"a gap past a space and a quarter", {glyph('a', 0), glyph('b', 6), glyph('c', 16.1f),
       glyph('d', 22.1f)}, &with_space, "ab|cd"},
      {"a figure before the gap", {glyph('a', 0), glyph('9', 6), glyph('c', 15.84f),
       glyph('d', 21.84f)}, &with_space, "a9|cd"},
      {"the glyph after the gap drawn before the ones before it",
       {glyph('c', 15.84f), glyph('d', 21.84f), glyph('a', 0), glyph('b', 6)}, &with_space,
       "ab|cd"},
  };
  for (const Case& test_case : cases) {
    EXPECT_EQ(show(words::group_chars_into_words(test_case.chars, *test_case.fonts)),
              test_case.want)
        << test_case.name;
  }
}

// Characters of text from x, each 5 wide and 20 high in a 10-point font, gap_pt apart, with
// extra_pt more after every space of the pattern (the space itself is not drawn).
std::vector<PdfChar> placed(std::u32string_view pattern, float gap_pt, float extra_pt) {
  std::vector<PdfChar> out;
  float x = 0.0f;
  for (char32_t c : pattern) {
    if (c == U' ') {
      x += extra_pt;
      continue;
    }
    PdfChar pc = ch(c, x, 0, 0, 20.0f);
    pc.size = 10.0f;
    out.push_back(pc);
    x += 5.0f + gap_pt;
  }
  return out;
}

TEST(SpatialWords, WordBreaksDrawnAsPositions) {
  struct Case {
    const char* name;
    std::vector<PdfChar> chars;
    std::string want;
  };
  const Case kCases[] = {
      {"a gap of 0.2 em between words becomes a space", placed(U"one two six", 0.0f, 2.0f),
       "one two six"},
      {"a gap of 0.4 em between words becomes a space", placed(U"one two", 0.0f, 4.0f), "one two"},
      {"a kerning gap of 0.1 em stays inside the word", placed(U"one two", 0.0f, 1.0f), "onetwo"},
      {"negative kerning stays inside the word", placed(U"kerned", -0.8f, 0.0f), "kerned"},
      {"letter-spaced words stay whole and keep their break", placed(U"spaced out", 2.0f, 2.0f),
       "spaced out"},
      {"a single-letter word between wider gaps", placed(U"is a cat", 0.0f, 2.5f), "is a cat"},
      {"a gap beside ideographs or their punctuation is never a word break",
       placed(U"\u95EE\u9898\uFF0C \u6839\u636E", 0.0f, 2.5f), "\u95EE\u9898\uFF0C\u6839\u636E"},
      {"a drawn space is never doubled", {ch(U'a', 0, 0), ch(U' ', 5, 0), ch(U'b', 12, 0)}, "a b"},
      {"a combining mark stays with its letter whatever the gap",
       {ch(U'\u0E01', 0, 0), ch(U'\u0E35', 30, 0), ch(U'\u0E48', 60, 0)},
       "\u0E01\u0E35\u0E48"},
  };
  const std::vector<FontInfo> fonts = two_fonts();
  for (const Case& c : kCases) {
    EXPECT_EQ(show(words::group_chars_into_words(c.chars, fonts)), c.want) << c.name;
  }
}

TEST(SpatialWords, WordGeometryAndZeroStateOrigin) {
  const std::vector<FontInfo> fonts = two_fonts();
  std::vector<PdfChar> chars = {ch(U'a', 10, 20, 0, 8), ch(U'b', 15, 20, 0, 12, 7)};
  auto words = words::group_chars_into_words(chars, fonts);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].x, 10.0f);
  EXPECT_EQ(words[0].y, 20.0f);
  EXPECT_EQ(words[0].width, 12.0f);
  EXPECT_EQ(words[0].height, 12.0f);
  EXPECT_FALSE(words[0].link.has_value());

  // A first control character leaves the zero state open; a character at x 0 near y 0 keeps the origin (0, 0).
  chars = {ch(U'\x02', 0, 100), ch(U'a', 0, 2), ch(U'b', 5, 2)};
  words = words::group_chars_into_words(chars, fonts);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].y, 0.0f);
}

placement::PlacedText placed(std::string text, float x, float width, bool leading = false,
                             bool trailing = false,
                             std::optional<std::string> link = std::nullopt) {
  return {std::move(text), std::move(link), x, 0.5f, width, 0.05f, leading, trailing};
}

std::string show(const std::vector<placement::PlacedText>& records) {
  std::string out;
  for (const auto& r : records) {
    if (!out.empty())
      out += "|";
    out += r.text;
    if (r.link)
      out += "@" + *r.link;
    for (const std::string& url : r.more_links)
      out += "+" + url;
  }
  return out;
}

TEST(SpatialWords, MergeCrossFontAdjacentPlaced) {
  struct Case {
    const char* name;
    std::vector<placement::PlacedText> in;
    std::string want;
  };
  const Case kCases[] = {
      {"empty", {}, ""},
      {"single record untouched", {placed("ab", 0.9f, 0.01f)}, "ab"},
      {"a word gap is one space, however many columns it spans",
       {placed("ab", 0.0f, 0.05f), placed("cd", 0.06f, 0.02f)},
       "ab cd"},
      {"trailing space flag gives exactly one space",
       {placed("ab", 0.0f, 0.05f, false, true), placed("cd", 0.06f, 0.02f)},
       "ab cd"},
      {"leading space flag gives exactly one space",
       {placed("ab", 0.0f, 0.05f), placed("cd", 0.06f, 0.02f, true)},
       "ab cd"},
      {"at least one space",
       {placed("abcdef", 0.0f, 0.02f), placed("gh", 0.022f, 0.02f)},
       "abcdef gh"},
      {"touching pieces join without a space",
       {placed("abcdef", 0.0f, 0.02f), placed("gh", 0.02f, 0.02f)},
       "abcdefgh"},
      {"sorted by x before joining",
       {placed("cd", 0.06f, 0.02f), placed("ab", 0.0f, 0.05f)},
       "ab cd"},
      {"gap beyond 0.3 of the height stays apart",
       {placed("ab", 0.0f, 0.05f), placed("cd", 0.066f, 0.02f)},
       "ab|cd"},
      {"chain joins left to right",
       {placed("a", 0.0f, 0.01f), placed("b", 0.02f, 0.01f), placed("c", 0.04f, 0.01f)},
       "a b c"},
      {"same link joins",
       {placed("ab", 0.0f, 0.05f, false, true, "u1"),
        placed("cd", 0.06f, 0.02f, false, false, "u1")},
       "ab cd@u1"},
      {"different links join, keeping both",
       {placed("ab", 0.0f, 0.05f, false, true, "u1"),
        placed("cd", 0.06f, 0.02f, false, false, "u2")},
       "ab cd@u1+u2"},
      {"a linked record joins an unlinked one",
       {placed("ab", 0.0f, 0.05f, false, true), placed("cd", 0.06f, 0.02f, false, false, "u2")},
       "ab cd@u2"},
      {"NaN x never joins", {placed("ab", 0.0f, 0.05f), placed("cd", kNan, 0.02f)}, "ab|cd"},
      {"NaN width never joins", {placed("ab", 0.0f, kNan), placed("cd", 0.06f, 0.02f)}, "ab|cd"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(show(words::merge_cross_font_adjacent_placed(c.in)), c.want) << c.name;
  }
}

// Markdown writes a link around its words: there, records of different links stay apart.
TEST(SpatialWords, InMarkdownRecordsOfDifferentLinksStayApart) {
  using Styled = layout_words::PlacedWord<layout_words::Styled>;
  const std::vector<Styled> records = {
      {"ab", "u1", 0.0f, 0.5f, 0.05f, 0.05f, false, false, false, true, false, {}},
      {"cd", "u2", 0.06f, 0.5f, 0.02f, 0.05f, false, false, false, false, false, {}},
      {"ef", std::nullopt, 0.09f, 0.5f, 0.02f, 0.05f, false, false, true, false, false, {}}};
  const auto merged = layout_words::merge_cross_font_adjacent_placed<layout_words::Styled>(records);
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[1].link, "u2");
}

TEST(SpatialWords, MergeRewritesGeometryOfTheAbsorbingRecord) {
  auto merged = words::merge_cross_font_adjacent_placed(
      {placed("ab", 0.1f, 0.05f, true, false), placed("cd", 0.16f, 0.02f, false, true)});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_FLOAT_EQ(merged[0].x, 0.1f);
  EXPECT_FLOAT_EQ(merged[0].width, 0.08f);
  EXPECT_TRUE(merged[0].leading_space);
  EXPECT_TRUE(merged[0].trailing_space);
}

TEST(SpatialWords, LeftPieceSortedAfterItsRightNeighbourJoinsInFrontUnlessARuleStandsBetween) {
  // Set larger, the left piece stands a little lower (y 0.50) than the smaller piece on its right
  // (y 0.49), so it sorts after it.
  placement::PlacedText left = placed("Large words", 0.0f, 0.3f, true, true);
  left.height = 0.06f;
  placement::PlacedText right = placed("small words", 0.31f, 0.2f, true, false);
  right.y = 0.49f;
  right.height = 0.04f;

  const auto joined = words::merge_cross_font_adjacent_placed({left, right});
  ASSERT_EQ(joined.size(), 1u) << show(joined);
  EXPECT_EQ(joined[0].text, "Large words small words");
  EXPECT_FLOAT_EQ(joined[0].x, 0.0f);
  EXPECT_FLOAT_EQ(joined[0].width, 0.51f);
  EXPECT_FLOAT_EQ(joined[0].height, 0.06f);
  EXPECT_TRUE(joined[0].leading_space);

  // The texts of two cells: a vertical rule runs between them.
  const std::vector<rules::RuleSegment> rule = {{0.305f, 0.4f, 0.305f, 0.6f}};
  EXPECT_EQ(show(layout_words::merge_cross_font_adjacent_placed<layout_words::Plain>({left, right},
                                                                                     rule)),
            "small words|Large words");
  // A rule elsewhere on the page does not part them.
  const std::vector<rules::RuleSegment> elsewhere = {{0.305f, 0.7f, 0.305f, 0.9f}};
  EXPECT_EQ(show(layout_words::merge_cross_font_adjacent_placed<layout_words::Plain>({left, right},
                                                                                     elsewhere)),
            "Large words small words");
}

// A word whose middle is set in another font ("un", bold "bold", "ed") comes as pieces; the bold
// pieces stand a little lower and sort after the rest of the line. Pieces that touch join without
// a space, wherever they sort; a piece a word gap away keeps its space, and turned labels laid
// flat side by side stay apart.
TEST(SpatialWords, PiecesOfOneWordInOtherFontsJoinWithoutASpace) {
  const auto lower = [](placement::PlacedText record) {
    record.y = 0.503f;
    return record;
  };
  const std::vector<placement::PlacedText> word = {
      placed("The", 0.0f, 0.1f, false, true), placed("face and un", 0.2f, 0.2f),
      placed("ed parts", 0.5f, 0.15f), lower(placed("bold", 0.1f, 0.1f)),
      lower(placed("bold", 0.4f, 0.1f))};
  EXPECT_EQ(show(words::merge_cross_font_adjacent_placed(word)), "The boldface and unbolded parts");
  // A label of a line set close below stands between the pieces in x; it is not on their baseline.
  placement::PlacedText label = placed("label", 0.05f, 0.1f);
  label.y = 0.5175f;
  const std::vector<placement::PlacedText> close_lines = {placed("ntsc", 0.0f, 0.1f),
                                                          lower(placed("_", 0.1f, 0.02f)),
                                                          placed("aviation", 0.12f, 0.2f), label};
  EXPECT_EQ(show(words::merge_cross_font_adjacent_placed(close_lines)), "ntsc_aviation|label");
  // 0.2 of the height apart: a word break the page drew as a gap.
  const std::vector<placement::PlacedText> apart = {placed("apart", 0.0f, 0.1f),
                                                    lower(placed("words", 0.11f, 0.1f))};
  EXPECT_EQ(show(words::merge_cross_font_adjacent_placed(apart)), "apart words");
  std::vector<placement::PlacedText> labels = {placed("Oct 10", 0.0f, 0.1f),
                                               lower(placed("Nov 10", 0.1f, 0.1f))};
  for (placement::PlacedText& label : labels)
    label.turned = true;
  EXPECT_EQ(show(words::merge_cross_font_adjacent_placed(labels)), "Oct 10|Nov 10");
}

// A heading alone on its page: the frame is one line high, so its y fractions are large beside the
// heights (fractions of its width). A large initial (its box lower) joins its small capitals.
TEST(SpatialWords, LargeInitialsJoinTheirWordsOnAFrameOneLineHigh) {
  const auto piece = [](std::string text, float x, float width, bool initial, bool trailing) {
    placement::PlacedText record = placed(std::move(text), x, width, false, trailing);
    record.y = initial ? 0.55f : 0.5f;
    record.height = initial ? 0.15f : 0.11f;
    return record;
  };
  const std::vector<placement::PlacedText> heading = {
      piece("I", 0.0f, 0.04f, true, false), piece("NTELLECTUAL", 0.04f, 0.5f, false, true),
      piece("P", 0.54f, 0.06f, true, false), piece("ROPERTY", 0.6f, 0.3f, false, false)};
  const float aspect = 0.2f;  // the frame's height over its width
  EXPECT_EQ(show(layout_words::merge_cross_font_adjacent_placed<layout_words::Plain>(heading, {},
                                                                                     aspect)),
            "INTELLECTUAL PROPERTY");
}

TEST(SpatialWords, InMarkdownAPieceOfOtherEmphasisKeepsItAsAStyledPart) {
  using Styled = layout_words::PlacedWord<layout_words::Styled>;
  // A larger piece and a smaller one on one line, a word gap apart.
  const auto pieces = [](bool left_bold) {
    Styled large;
    large.text = "Large words";
    large.y = 0.5f;
    large.width = 0.3f;
    large.height = 0.06f;
    large.bold = left_bold;
    large.leading_space = true;
    large.trailing_space = true;
    Styled small;
    small.text = "small words";
    small.x = 0.31f;
    small.y = 0.49f;
    small.width = 0.2f;
    small.height = 0.04f;
    small.leading_space = true;
    return std::vector<Styled>{large, small};
  };
  const auto same =
      layout_words::merge_cross_font_adjacent_placed<layout_words::Styled>(pieces(false));
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].text, "Large words small words");
  EXPECT_FALSE(same[0].bold);
  EXPECT_TRUE(same[0].parts.empty());
  // A bold piece does not join in front, where the majority would take its emphasis away; the
  // line's pieces then join keeping it as a styled part (the renderer sets its markers), and the
  // word takes the emphasis its parts share: none.
  const auto bold =
      layout_words::merge_cross_font_adjacent_placed<layout_words::Styled>(pieces(true));
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_EQ(bold[0].text, "Large words small words");
  EXPECT_FALSE(bold[0].bold);
  const auto show_parts = [](const std::vector<layout_words::StyledPart>& parts) {
    std::string out;
    for (const layout_words::StyledPart& part : parts) {
      out += std::to_string(part.begin) + "-" + std::to_string(part.end) + (part.bold ? "b" : "") +
             (part.italic ? "i" : "") + " ";
    }
    return out;
  };
  EXPECT_EQ(show_parts(bold[0].parts), "0-11b 11-12 12-23 ");
}

// A link rectangle a little short or long of its words links whole words: each word takes the
// link covering at least half of it (characters are 5 wide, the rectangle's edges cut words).
TEST(SpatialWords, LinksMarkWholeWords) {
  const std::vector<PdfChar> chars =
      line(U"Visit our website for more details, a漢字b", 0.0f, 0.0f);
  const auto linked = [&](float x0, float x1) {
    const std::vector<page_steps::LinkRect> rects = {{x0, -1.0f, x1, 11.0f, "u"}};
    const std::vector<std::int32_t> links = page_steps::char_links(chars, rects);
    std::u32string out;
    for (std::size_t idx = 0; idx < chars.size(); ++idx)
      out += links[idx] == 0 ? chars[idx].ch : U'.';
    return out;
  };
  // The rectangle leaves out the "w" of "website" and the "e" of "more".
  EXPECT_EQ(linked(53.0f, 123.0f), U"..........website for more..............");
  // It holds only the "u" of "our": less than half of the word.
  EXPECT_EQ(linked(36.0f, 42.0f), std::u32string(chars.size(), U'.'));
  // The spaces before and after linked words stay out of the link.
  EXPECT_EQ(linked(43.0f, 108.0f), U"..........website for...................");
  // Words the page set apart by a gap and no space character are words of their own.
  std::vector<PdfChar> spaced = line(U"See", 0.0f, 0.0f);
  for (const PdfChar& c : line(U"www.example.org", 17.0f, 0.0f))
    spaced.push_back(c);
  const std::vector<page_steps::LinkRect> url = {{16.0f, -1.0f, 95.0f, 11.0f, "u"}};
  const std::vector<std::int32_t> url_links = page_steps::char_links(spaced, url);
  EXPECT_EQ(std::count(url_links.begin(), url_links.begin() + 3, 0), 0);
  EXPECT_EQ(std::count(url_links.begin() + 3, url_links.end(), 0), 15);
  // Ideographs stand alone, words of their own: "a" and "b" keep out.
  EXPECT_EQ(linked(185.0f, 195.0f), U".....................................\u6f22\u5b57.");
}

TEST(SpatialPlacement, PlaceWordsMapsIntoTheUnitFrame) {
  const std::vector<words::RawWord> in = {{"ab", "u", 60, 150, 20, 10, true, false}};
  const auto out = placement::place_words(in, 50, 100, 100, 200);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].x, 0.1f);
  EXPECT_FLOAT_EQ(out[0].y, 0.75f);
  EXPECT_FLOAT_EQ(out[0].width, 0.2f);
  EXPECT_FLOAT_EQ(out[0].height, 0.1f);  // a fraction of the content width
  EXPECT_EQ(out[0].link, "u");
  EXPECT_TRUE(out[0].leading_space);
}

// A glyph 20 high in a 10-point font: half an em is 5 points, a run's gap 6.
PdfChar glyph(char32_t c, float x, float width = 5.0f) {
  PdfChar out = ch(c, x, 0, 0, 20.0f, width);
  out.size = 10.0f;
  return out;
}

// Glyphs of text from x, each 5 wide, drawn one after the other.
std::vector<PdfChar> glyphs(std::u32string_view text, float x) {
  std::vector<PdfChar> out;
  for (char32_t c : text) {
    out.push_back(glyph(c, x));
    x += 5.0f;
  }
  return out;
}

TEST(SpatialWords, WordsDrawnOverTheEndOfTheOneBefore) {
  struct Case {
    const char* name;
    std::vector<PdfChar> chars;  // content order
    std::string want;
  };
  const Case kCases[] = {
      {"a word set back inside the one before reads after it, whole",
       concat({glyphs(U"ab12", 0), glyphs(U"cd34", 12)}), "ab12|cd34"},
      {"the same with a space drawn at its start",
       concat({glyphs(U"ab12", 0), glyphs(U" cd34", 12)}), "ab12|<cd34"},
      {"back only half an em is no new word",
       concat({glyphs(U"ab12", 0), glyphs(U"cd34", 15)}), "ab12cd34"},
      {"a word set back inside an overlaid word reads after both",
       concat({glyphs(U"ab12", 0), glyphs(U"cd34", 12), glyphs(U"ef56", 23)}),
       "ab12|cd34|ef56"},
      {"a word set back before the start of the word before sorts by place",
       concat({glyphs(U"ab12", 20), glyphs(U"cd", 0)}), "cd|ab12"},
      {"a word set back into the gap before the word before sorts by place",
       concat({glyphs(U"ab", 0), glyphs(U"ef", 40), glyphs(U"cd", 20)}), "ab|cd|ef"},
      {"a spacing accent drawn before its letter stays in the word",
       concat({glyphs(U"caf", 0), {glyph(U'\u00B4', 16, 3), glyph(U'e', 13)}}), "cafe\u00B4"},
  };
  const std::vector<FontInfo> fonts = two_fonts();
  for (const Case& c : kCases) {
    EXPECT_EQ(show(words::group_chars_into_words(c.chars, fonts)), c.want) << c.name;
  }
}

// Reading order is the same whether a page lists its lines in order, in a few stretches each in
// order (five, merged), or in many (sorted).
TEST(SpatialWords, ReadingOrderWhateverTheExtractionOrder) {
  constexpr int kLines = 90;
  std::vector<std::vector<PdfChar>> lines;
  for (int idx = 0; idx < kLines; ++idx) {
    const std::u32string text =
        U"w" + std::u32string(1, U'a' + idx / 26) + std::u32string(1, U'a' + idx % 26);
    lines.push_back(line(text, 10.0f + static_cast<float>(idx % 7), 1000.0f - 12.0f * idx));
  }
  const auto page = [&](const std::vector<int>& order) {
    std::vector<PdfChar> chars;
    for (int idx : order)
      chars.insert(chars.end(), lines[idx].begin(), lines[idx].end());
    return show(words::group_chars_into_words(chars, two_fonts()));
  };
  std::vector<int> in_order, stretches, reversed;
  for (int idx = 0; idx < kLines; ++idx)
    in_order.push_back(idx);
  for (const auto& [first, end] : {std::pair{80, 90}, {60, 80}, {40, 60}, {20, 40}, {0, 20}}) {
    for (int idx = first; idx < end; ++idx)
      stretches.push_back(idx);
  }
  for (int idx = kLines - 1; idx >= 0; --idx)
    reversed.push_back(idx);
  const std::string want = page(in_order);
  EXPECT_EQ(std::count(want.begin(), want.end(), '|'), kLines - 1);
  EXPECT_TRUE(want.starts_with("waa|wab|wac|")) << want.substr(0, 40);
  EXPECT_TRUE(want.ends_with("|wdl")) << want;
  EXPECT_EQ(page(stretches), want);
  EXPECT_EQ(page(reversed), want);
}

// A glyph of font size `size`, its box reaching 0.2 em below the baseline and 0.8 em above.
PdfChar sized(char32_t c, float x, float baseline, float size, std::uint32_t font = 0) {
  PdfChar out = ch(c, x, baseline - 0.2f * size, font, size, 0.5f * size);
  out.size = size;
  return out;
}

TEST(SpatialWords, ScriptsMarksAndTurnedRuns) {
  struct Case {
    const char* name;
    std::vector<PdfChar> chars;  // content order
    std::string want;
  };
  PdfChar mark = ch(U'\u0301', 15.03f, 700, 0, 10.0f, 0.0f);  // zero width, just past 's'
  mark.size = 10.0f;
  PdfChar label_a = ch('a', 100, 700);
  PdfChar label_b = ch('b', 105, 700);
  PdfChar label_c = ch('c', 102, 700);  // a second turned run laid flat over the first one
  label_a.turned_run = label_b.turned_run = 1;
  label_c.turned_run = 2;
  // A drop cap: a 36-point initial, then two lines of 12-point text beside it, the first set
  // where a superscript of the initial would be. The text is no script: each line reads on its own.
  std::vector<PdfChar> drop_cap = {sized('O', 10, 680, 36)};
  for (const auto& [text, baseline] :
       {std::pair{U"nce upon a time there", 700.0f}, std::pair{U"a library of old", 686.0f}}) {
    float x = 30;
    for (const char32_t* c = text; *c != 0; ++c, x += 6)
      drop_cap.push_back(sized(*c, x, baseline, 12));
  }
  // Beside a two-line initial the smaller text could be its superscript, but not for this long.
  std::vector<PdfChar> initial = {sized('T', 10, 680, 24)};
  float initial_x = 24;
  for (const char32_t* c = U"hetextthatfollows"; *c != 0; ++c, initial_x += 6)
    initial.push_back(sized(*c, initial_x, 692, 12));
  initial_x = 24;
  for (const char32_t* c = U"andmore"; *c != 0; ++c, initial_x += 6)
    initial.push_back(sized(*c, initial_x, 678, 12));
  // A name's letter, then two raised marks in 8 pt from two fonts whose boxes reach below the
  // baseline by different depths (an asterisk of a symbol font, a plus sign of the text font).
  PdfChar name_end = ch('l', 172.36f, 641.80f, 0, 10.96f, 3.05f);
  name_end.size = 10.96f;
  PdfChar star = ch(U'\u2217', 175.40f, 645.93f, 1, 9.12f, 4.23f);
  star.size = 7.97f;
  PdfChar plus = ch('+', 180.13f, 646.85f, 0, 7.97f, 6.58f);
  plus.size = 7.97f;
  // "UF of" in 11 pt, then its subscript "A" as a string of its own after the whole line, in the
  // room the line leaves after "F"; the same where the line goes on right after "F"; and a
  // citation wrapped to start the next line of a column ("xy" its other line), a little lower
  // than where a year ends in the column before it.
  std::vector<PdfChar> apart = {sized('U', 10, 700, 11), sized('F', 15.5f, 700, 11),
                                sized(' ', 24, 700, 11), sized('o', 29.5f, 700, 11),
                                sized('f', 35, 700, 11), sized('A', 21.2f, 698, 6.6f)};
  std::vector<PdfChar> no_room = {sized('U', 10, 700, 11), sized('F', 15.5f, 700, 11),
                                  sized('o', 21, 700, 11), sized('f', 26.5f, 700, 11),
                                  sized('A', 21.2f, 698, 6.6f)};
  std::vector<PdfChar> wrapped = {sized('1', 10, 700, 11),  sized('7', 15.5f, 700, 11),
                                  sized('x', 50, 699, 11),  sized('y', 55.5f, 699, 11),
                                  sized('[', 21.5f, 697, 8), sized('5', 24.5f, 697, 8),
                                  sized(']', 28.5f, 697, 8)};
  const Case cases[] = {
      {"subscript drawn after its whole line", apart, "UFA of"},
      {"small glyph where the line goes on is no subscript", no_room, "UFof|A"},
      {"small text after a line's last glyph is no subscript", wrapped, "17|xy|[5]"},
      {"a note's number raised before its text", {sized('1', 10, 703, 6), sized('0', 13, 703, 6),
       sized('S', 16, 700, 9), sized('e', 20.5f, 700, 9)}, "10 Se"},
      {"a note's mark raised before the space the file draws", {sized('1', 10, 703, 6),
       sized(' ', 13, 700, 9), sized('S', 15.5f, 700, 9), sized('e', 20, 700, 9)}, "1 Se"},
      {"a raised mark before a closing bracket", {sized(U'\u00AE', 10, 703, 6),
       sized(')', 13, 700, 9), sized(',', 16, 700, 9)}, "\u00AE),"},
      {"smaller digits on the text's baseline before it", {sized('1', 10, 700, 6),
       sized('0', 13, 700, 6), sized('S', 16, 700, 9), sized('e', 20.5f, 700, 9)}, "10Se"},
      {"raised marks of two fonts after a name", {name_end, star, plus}, "l|+|\u2217"},
      {"drop cap beside two lines", drop_cap, "nce upon a time there|a library of old|O"},
      {"long text beside a large initial", initial, "hetextthatfollows|andmore|T"},
      {"subscript by a lowered baseline",
       {sized('H', 10, 700, 10), sized('2', 15, 697, 6), sized('O', 18, 700, 10)},
       "H2O"},
      {"superscript then more superscript",
       {sized('1', 10, 700, 10), sized('0', 15, 700, 10), sized('2', 20, 705, 6),
        sized('3', 23, 705, 6)},
       "1023"},
      {"zero-width mark past the next letter's start",
       {ch('e', 10, 700), mark, ch('s', 15, 700)},
       "e\u0301s"},
      {"turned runs laid flat keep to themselves", {label_a, label_b, label_c}, "ab|c"},
  };
  const std::vector<FontInfo> fonts = two_fonts();
  for (const Case& test_case : cases) {
    EXPECT_EQ(show(words::group_chars_into_words(test_case.chars, fonts)), test_case.want)
        << test_case.name;
  }
}

}  // namespace
}  // namespace kivo::output::spatial
