#include "structure/reading_order.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure {
namespace {

using testing::box;
using testing::text;

std::vector<std::string> contents(const std::vector<model::Primitive>& primitives) {
  std::vector<std::string> out;
  for (const model::Primitive& primitive : primitives) {
    if (primitive.text() != nullptr) {
      out.push_back(primitive.text()->content);
    } else {
      char label[32];
      std::snprintf(label, sizeof label, "<%.2f,%.2f>", primitive.bbox.x, primitive.bbox.y);
      out.push_back(label);
    }
  }
  return out;
}

model::Primitive hinted(model::Primitive primitive) {
  return std::move(primitive).with_hint(testing::format_hint());
}

// A two-column page: left column 0.0625..0.4375, right column 0.5..0.875 (equal widths, exact in
// binary), three rows each; the right column starts higher on the page than the left one.
std::vector<model::Primitive> two_columns(bool rtl) {
  const auto direction = rtl ? model::TextDirection::Rtl : model::TextDirection::Ltr;
  return {text("L1", box(0.0625f, 0.20f, 0.375f, 0.02f), 0, direction),
          text("R2", box(0.5f, 0.15f, 0.375f, 0.02f), 0, direction),
          text("L2", box(0.0625f, 0.25f, 0.375f, 0.02f), 0, direction),
          text("R1", box(0.5f, 0.10f, 0.375f, 0.02f), 0, direction),
          text("L3", box(0.0625f, 0.30f, 0.375f, 0.02f), 0, direction),
          text("R3", box(0.5f, 0.20f, 0.375f, 0.02f), 0, direction)};
}

// Lines of `chars` characters in columns starting at `lefts` (each `width` wide), `rows` lines per
// column from `top` at a pitch of 0.015; named "<column letter><row>".
void add_columns(std::vector<model::Primitive>& page, std::initializer_list<float> lefts,
                 float width, std::size_t rows, float top, float line_height = 0.011f) {
  char name = 'a';
  for (const float left : lefts) {
    for (std::size_t row = 0; row < rows; ++row) {
      std::string content(1, name);
      content += std::to_string(row);
      content.resize(60, 'x');  // 60 characters: about 0.0067 per character in 0.4
      page.push_back(
          text(content, box(left, top + 0.015f * static_cast<float>(row), width, line_height)));
    }
    ++name;
  }
}

std::vector<std::string> heads(const std::vector<model::Primitive>& primitives) {
  std::vector<std::string> out;
  for (const std::string& content : contents(primitives))
    out.push_back(content.substr(0, content.find('x')));
  return out;
}

TEST(ReadingOrder, SelectsResolver) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::string want;
  };
  std::vector<model::Primitive> covered = two_columns(false);
  for (std::size_t idx = 0; idx < covered.size(); ++idx) {
    if (idx != 0)
      covered[idx] = hinted(std::move(covered[idx]));
  }
  // 6 of 7 hinted with threshold 0.85
  covered.push_back(hinted(text("x", box(0.1f, 0.9f, 0.1f, 0.02f))));
  std::vector<model::Primitive> two_rows = two_columns(false);
  two_rows.resize(4);  // two rows per column do not make a gutter
  // Every text hinted, and more rules (underlines, frames) than texts: the rules carry no hints in
  // any format and do not count against the text.
  std::vector<model::Primitive> ruled = two_columns(false);
  for (model::Primitive& primitive : ruled)
    primitive = hinted(std::move(primitive));
  for (int rule = 0; rule < 8; ++rule)
    ruled.push_back(testing::line(box(0.1f, 0.05f * static_cast<float>(rule), 0.3f, 0.0f)));
  // One text in seven without hints is still too many, rules or none.
  std::vector<model::Primitive> ruled_sparse = ruled;
  ruled_sparse.push_back(text("x", box(0.1f, 0.9f, 0.1f, 0.02f)));
  ruled_sparse.push_back(text("y", box(0.1f, 0.95f, 0.1f, 0.02f)));
  // A sheet's cells, unhinted (beside a native table), on the sheet's grid.
  std::vector<model::Primitive> on_grid = two_columns(false);
  for (model::Primitive& primitive : on_grid)
    primitive.geometry = {model::ValueOrigin::Reconstructed, model::GeometrySpace::LogicalGrid};
  std::vector<model::Primitive> partly_on_grid = on_grid;
  partly_on_grid.front().geometry = model::GeometryProvenance{};
  Case cases[] = {
      {"empty page", {}, "tagged"},
      {"coverage at the threshold", covered, "tagged"},
      {"hinted text among unhinted rules", ruled, "tagged"},
      {"two of eight texts unhinted among rules", ruled_sparse, "column-aware"},
      {"two columns", two_columns(false), "column-aware"},
      {"two rows beside each other", two_rows, "simple"},
      {"one column",
       {text("a", box(0.1f, 0.1f, 0.8f, 0.02f)), text("b", box(0.1f, 0.2f, 0.8f, 0.02f))},
       "simple"},
      {"no text", {testing::line(box(0.1f, 0.1f, 0.2f, 0.0f))}, "simple"},
      {"a sheet's grid keeps the reader's order", on_grid, "tagged"},
      {"a page only partly on a grid", partly_on_grid, "column-aware"},
  };
  for (Case& c : cases)
    EXPECT_EQ(select_resolver(c.primitives, 6.0f / 7.0f, 0.03f)->name(), c.want) << c.name;
}

TEST(ReadingOrder, TaggedKeepsEmissionOrderAtThreshold) {
  std::vector<model::Primitive> page = two_columns(false);
  for (std::size_t idx = 1; idx < page.size(); ++idx)
    page[idx] = hinted(std::move(page[idx]));
  page.push_back(hinted(text("x", box(0.1f, 0.9f, 0.1f, 0.02f))));
  select_resolver(page, 6.0f / 7.0f, 0.03f)->reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"L1", "R2", "L2", "R1", "L3", "R3", "x"}));
}

TEST(ReadingOrder, ColumnsAndDirection) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::vector<std::string> want;
  };
  std::vector<model::Primitive> mixed = two_columns(true);
  mixed.push_back(text("ltr", box(0.0625f, 0.35f, 0.375f, 0.02f)));  // 6 RTL against 1 LTR
  // Vertical writing on a page read turned: its columns lie as level lines, read from the left.
  std::vector<model::Primitive> written_down = two_columns(false);
  for (model::Primitive& primitive : written_down)
    primitive.text()->direction = model::TextDirection::Ttb;
  Case cases[] = {
      {"left column first", two_columns(false), {"L1", "L2", "L3", "R1", "R2", "R3"}},
      {"right column first when mostly RTL",
       two_columns(true),
       {"R1", "R2", "R3", "L1", "L2", "L3"}},
      {"majority decides the direction", mixed, {"R1", "R2", "R3", "L1", "L2", "L3", "ltr"}},
      {"vertical writing takes no side", written_down, {"L1", "L2", "L3", "R1", "R2", "R3"}},
  };
  for (Case& c : cases) {
    select_resolver(c.primitives, 0.8f, 0.03f)->reorder(c.primitives);
    EXPECT_EQ(contents(c.primitives), c.want) << c.name;
  }
}

TEST(ReadingOrder, ColumnsAtRealGutters) {
  struct Case {
    const char* name;
    std::vector<float> lefts;  // two columns 0.4 wide
    float top_title;           // y of a full-width title, or below 0 for none
    std::vector<std::string> want;
  };
  // Gutters of 10 pt (0.0163 of a Letter page) and 20 pt (0.0327); the characters are about 0.0067
  // wide, so one em is about 0.013.
  const Case cases[] = {
      {"10 pt gutter", {0.0837f, 0.5f}, -1.0f, {"a0", "a1", "a2", "a3", "b0", "b1", "b2", "b3"}},
      {"20 pt gutter", {0.0673f, 0.5f}, -1.0f, {"a0", "a1", "a2", "a3", "b0", "b1", "b2", "b3"}},
      {"title above",
       {0.0837f, 0.5f},
       0.05f,
       {"title", "a0", "a1", "a2", "a3", "b0", "b1", "b2", "b3"}},
  };
  for (const Case& c : cases) {
    std::vector<model::Primitive> page;
    if (c.top_title >= 0.0f)
      page.push_back(text("title", box(0.0837f, c.top_title, 0.8163f, 0.03f)));
    add_columns(page, {c.lefts[0], c.lefts[1]}, 0.4f, 4, 0.1f);
    std::reverse(page.begin(), page.end());
    select_resolver(page, 0.8f, 0.03f)->reorder(page);
    EXPECT_EQ(heads(page), c.want) << c.name;
  }
}

TEST(ReadingOrder, FullWidthBlockSeparatesBands) {
  // Columns above and below a full-width paragraph: each band is read column by column, so the
  // columns above the paragraph come before it and those below after it.
  std::vector<model::Primitive> page;
  add_columns(page, {0.0837f, 0.5f}, 0.4f, 3, 0.1f);
  page.push_back(text("wide1", box(0.0837f, 0.2f, 0.8163f, 0.011f)));
  page.push_back(text("wide2", box(0.0837f, 0.215f, 0.8163f, 0.011f)));
  std::vector<model::Primitive> below;
  add_columns(below, {0.0837f, 0.5f}, 0.4f, 3, 0.3f);
  for (model::Primitive& primitive : below) {
    primitive.text()->content[0] = static_cast<char>(primitive.text()->content[0] + 2);  // c, d
    page.push_back(std::move(primitive));
  }
  std::reverse(page.begin(), page.end());
  select_resolver(page, 0.8f, 0.03f)->reorder(page);
  EXPECT_EQ(heads(page), (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1", "b2", "wide1",
                                                   "wide2", "c0", "c1", "c2", "d0", "d1", "d2"}));
}

TEST(ReadingOrder, NoColumnsWithoutGutter) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> page;
  };
  std::vector<model::Primitive> narrow_cells;  // cells of a table: runs narrower than a column line
  for (std::size_t row = 0; row < 5; ++row) {
    const float y = 0.1f + 0.02f * static_cast<float>(row);
    narrow_cells.push_back(text("cell " + std::to_string(row), box(0.1f, y, 0.06f, 0.011f)));
    narrow_cells.push_back(text("value" + std::to_string(row), box(0.5f, y, 0.06f, 0.011f)));
  }
  std::vector<model::Primitive> word_spaces;  // a gap of 0.005 (a word space) between two runs
  for (std::size_t row = 0; row < 5; ++row) {
    const float y = 0.1f + 0.02f * static_cast<float>(row);
    word_spaces.push_back(text(std::string(30, 'w'), box(0.1f, y, 0.2f, 0.011f)));
    word_spaces.push_back(text(std::string(30, 'v'), box(0.305f, y, 0.2f, 0.011f)));
  }
  const Case cases[] = {{"table cells", narrow_cells}, {"word spaces", word_spaces}};
  for (const Case& c : cases)
    EXPECT_EQ(select_resolver(c.page, 0.8f, 0.03f)->name(), "simple") << c.name;
}

TEST(ReadingOrder, StaggeredBaselinesKeepEachColumn) {
  // The right column's lines sit half a line lower than the left column's.
  std::vector<model::Primitive> page;
  add_columns(page, {0.0837f, 0.5f}, 0.4f, 5, 0.1f);
  for (model::Primitive& primitive : page) {
    if (primitive.text()->content[0] == 'b')
      primitive.bbox.y += 0.0075f;
  }
  std::reverse(page.begin(), page.end());
  select_resolver(page, 0.8f, 0.03f)->reorder(page);
  EXPECT_EQ(heads(page),
            (std::vector<std::string>{"a0", "a1", "a2", "a3", "a4", "b0", "b1", "b2", "b3", "b4"}));
}

TEST(ReadingOrder, OneLineReadsLeftToRight) {
  // A 10 pt label and a 14 pt value on one baseline: the taller value starts higher but sits on the
  // label's line, so the label comes first; a line below comes after both.
  std::vector<model::Primitive> page = {
      text("John Doe", box(0.3f, 0.1f, 0.2f, 0.02f)),
      text("Name:", box(0.1f, 0.106f, 0.1f, 0.014f)),
      text("below", box(0.1f, 0.13f, 0.1f, 0.014f)),
  };
  SimpleResolver(false).reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"Name:", "John Doe", "below"}));
  SimpleResolver(true).reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"John Doe", "Name:", "below"}));
}

TEST(ReadingOrder, TallSymbolKeepsLinesApart) {
  // Lines 0.0142 apart, their words 0.0143 high. The maths symbol's box reaches 0.0062 below its
  // line and overlaps the next line by more than half a word: read as widening its line, it drew
  // the lines below into one and their words were read in order of x.
  std::vector<model::Primitive> page = {
      text("take", box(0.51f, 0.7188f, 0.03f, 0.0143f)),
      text("n", box(0.55f, 0.7209f, 0.01f, 0.0118f)),
      text("\u2208", box(0.57f, 0.7206f, 0.01f, 0.0205f)),
      text("N", box(0.59f, 0.7189f, 0.01f, 0.0159f)),
      text("bers", box(0.51f, 0.733f, 0.03f, 0.0143f)),
      text("as", box(0.55f, 0.733f, 0.02f, 0.0143f)),
      text("input", box(0.58f, 0.733f, 0.04f, 0.0143f)),
      text("the", box(0.51f, 0.7472f, 0.03f, 0.0143f)),
      text("end", box(0.55f, 0.7472f, 0.03f, 0.0143f)),
  };
  std::reverse(page.begin(), page.end());
  SimpleResolver(false).reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"take", "n", "\u2208", "N", "bers", "as",
                                                      "input", "the", "end"}));
}

TEST(ReadingOrder, ScriptsAndMathsLettersKeepLinesApart) {
  // Words 0.0163 high in 9.7 pt on lines 0.0138 apart. An index in 6.8 pt hanging below its line,
  // and a maths letter in 9.7 pt whose box reaches 0.0078 below its line, once widened the line
  // over the next one, whose words were then read among theirs in order of x.
  auto sized = [](std::string content, model::BoundingBox bbox, float size) {
    model::Primitive primitive = text(std::move(content), bbox);
    primitive.text()->font_size = size;
    return primitive;
  };
  struct Case {
    const char* name;
    std::vector<model::Primitive> page;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"lowered index",
       {sized("the", box(0.11f, 0.4429f, 0.02f, 0.0163f), 9.7f),
        sized("domain", box(0.14f, 0.4429f, 0.05f, 0.0163f), 9.7f),
        sized("x", box(0.34f, 0.4472f, 0.02f, 0.0124f), 9.7f),
        sized("m\u22121", box(0.36f, 0.4513f, 0.02f, 0.014f), 6.8f),
        sized("\u2022", box(0.096f, 0.4633f, 0.007f, 0.014f), 6.8f),
        sized("The", box(0.11f, 0.4567f, 0.03f, 0.0163f), 9.7f),
        sized("mechanism", box(0.15f, 0.4567f, 0.05f, 0.0163f), 9.7f)},
       {"the", "domain", "x", "m\u22121", "\u2022", "The", "mechanism"}},
      {"maths letter",
       {sized("the", box(0.54f, 0.6717f, 0.02f, 0.0163f), 9.7f),
        sized("has", box(0.63f, 0.6717f, 0.02f, 0.0163f), 9.7f),
        sized("O", box(0.78f, 0.6758f, 0.01f, 0.02f), 9.7f),
        sized("(n", box(0.8f, 0.6717f, 0.02f, 0.0163f), 9.7f),
        sized("not", box(0.54f, 0.6855f, 0.02f, 0.0163f), 9.7f),
        sized("be", box(0.57f, 0.6855f, 0.02f, 0.0163f), 9.7f)},
       {"the", "has", "O", "(n", "not", "be"}},
  };
  for (const Case& c : cases) {
    std::vector<model::Primitive> page = c.page;
    std::reverse(page.begin(), page.end());
    SimpleResolver(false).reorder(page);
    EXPECT_EQ(contents(page), c.want) << c.name;
  }
}

TEST(ReadingOrder, SimpleSortIsStableAndTotal) {
  // Equal y: left to right (right to left with rtl); -0 equals +0; NaN coordinates sort last and the
  // sort stays well-defined.
  const float nan = std::nanf("");
  const std::vector<model::Primitive> page = {
      text("nan-y", box(0.1f, nan, 0.1f, 0.02f)),   text("b", box(0.5f, 0.2f, 0.1f, 0.02f)),
      text("a", box(0.1f, 0.2f, 0.1f, 0.02f)),      text("zero+", box(0.3f, 0.0f, 0.1f, 0.02f)),
      text("zero-", box(0.2f, -0.0f, 0.1f, 0.02f)), text("nan-x", box(nan, 0.2f, 0.1f, 0.02f)),
      text("a-twin", box(0.1f, 0.2f, 0.1f, 0.02f)),
  };
  std::vector<model::Primitive> ltr = page;
  SimpleResolver(false).reorder(ltr);
  EXPECT_EQ(contents(ltr),
            (std::vector<std::string>{"zero-", "zero+", "a", "a-twin", "b", "nan-x", "nan-y"}));
  std::vector<model::Primitive> rtl = page;
  SimpleResolver(true).reorder(rtl);
  EXPECT_EQ(contents(rtl),
            (std::vector<std::string>{"zero+", "zero-", "b", "a", "a-twin", "nan-x", "nan-y"}));
}

TEST(ReadingOrder, NanBoxesComeLast) {
  const float nan = std::nanf("");
  std::vector<model::Primitive> page = two_columns(false);
  page.push_back(text("nan", box(nan, 0.5f, 0.1f, 0.02f)));
  page.push_back(text("nan-width", box(0.0625f, 0.6f, nan, 0.02f)));
  page.push_back(testing::rectangle(box(0.0625f, 0.05f, 0.875f, 0.01f)));
  select_resolver(page, 0.8f, 0.03f)->reorder(page);
  EXPECT_EQ(contents(page), (std::vector<std::string>{"<0.06,0.05>", "L1", "L2", "L3", "R1", "R2",
                                                      "R3", "nan", "nan-width"}));
}

}  // namespace
}  // namespace kivo::structure
