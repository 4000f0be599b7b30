/*
 * Checks how the pieces of a line are joined into an element's text, and when one piece counts as
 * touching, abutting, kerned into or set as a script after another. Test primitives are built from
 * page-fraction boxes at 0.01 wide per character (0.006 for script pieces), so each case's gap or
 * overlap can be read off its x values against that character width. Every test is a table of
 * named cases, and the name is printed with any failing expectation.
 */
#include "structure/assembler/text_utils.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "structure/test_primitives.hpp"

namespace kivo::structure::assembler {
namespace {

using testing::box;

// A piece of text on the line at `y`, 0.01 wide per character, starting at `x`; with `positions`
// each character gets its own box, white space included.
model::Primitive piece(std::string content, float x, float y = 0.5f, bool positions = false) {
  // Width counts bytes, so each case's content stays ASCII; for example, "standards" at 0.1 is
  // 0.09 wide and its ink ends at 0.19.
  const auto width = static_cast<float>(content.size()) * 0.01f;
  model::Primitive primitive = testing::text(content, box(x, y, width, 0.02f));
  if (positions) {
    std::vector<model::CharPosition> chars;
    for (std::size_t idx = 0; idx < content.size(); ++idx) {
      chars.push_back(
          model::CharPosition{static_cast<char32_t>(content[idx]),
                              box(x + 0.01f * static_cast<float>(idx), y, 0.01f, 0.02f)});
    }
    // Only pieces built with positions report white space drawn at their edges, as with "see "
    // below.
    primitive.text()->char_positions = std::move(chars);
  }
  return primitive;
}

// A piece laid on a sheet's grid, filling its cell.
model::Primitive grid_cell(std::string content, float x) {
  model::Primitive primitive = piece(std::move(content), x);
  // Marking the piece as laid on a logical grid leaves it with no character width, so touching
  // boxes no longer make pieces of one word.
  primitive.geometry = model::GeometryProvenance{model::ValueOrigin::Reconstructed,
                                                 model::GeometrySpace::LogicalGrid};
  return primitive;
}

TEST(AssemblerTextUtils, AppendElementPiece) {
  struct Case {
    const char* name;
    model::Primitive last;
    model::Primitive next;
    bool line_breaks;
    const char* want;
  };
  // Worked gaps: "un" ends at 0.12 where "bold" starts, so they touch; "-compliant" starts 0.0005
  // after 0.19, a twentieth of a character; "web" ends at 0.13 and "standards" starts 0.005 later,
  // half a character, which gets a space. "Total" ends at 0.15 where "62" starts, yet the grid
  // cells still get a space.
  const Case kCases[] = {
      {"pieces of one word touch", piece("un", 0.1f), piece("bold", 0.12f), false, "unbold"},
      {"punctuation set right after a link", piece("standards", 0.1f), piece("-compliant", 0.1905f),
       false, "standards-compliant"},
      {"a word gap between the pieces", piece("web", 0.1f), piece("standards", 0.135f), false,
       "web standards"},
      {"white space drawn at the end of the piece", piece("see ", 0.1f, 0.5f, true),
       piece("here", 0.14f), false, "see here"},
      {"a piece on the next line", piece("Document", 0.3f), piece("Format", 0.1f, 0.53f), false,
       "Document Format"},
      {"a hyphen ending the line", piece("well-", 0.3f), piece("known", 0.1f, 0.53f), false,
       "well-known"},
      {"a soft hyphen ending the line", piece("docu\u00AD", 0.3f), piece("ment", 0.1f, 0.53f),
       false, "docu\u00ADment"},
      {"code: tokens a blank apart stay on their line", piece("return", 0.1f), piece("x", 0.17f),
       true, "return x"},
      {"code: touching tokens", piece("square(", 0.1f), piece("x):", 0.17f), true, "square(x):"},
      {"cells side by side on a sheet's grid are no pieces of one word", grid_cell("Total", 0.1f),
       grid_cell("62", 0.15f), false, "Total 62"},
      {"code: the next line starts a line", piece("def", 0.1f), piece("return", 0.1f, 0.53f), true,
       "def\nreturn"},
  };
  // The text starts as the last piece's content, so each expectation shows exactly what was put
  // between the two pieces.
  for (const Case& c : kCases) {
    std::string text = std::string(c.last.text()->content);
    append_element_piece(text, std::string(c.next.text()->content), piece_edges(c.last),
                         piece_edges(c.next), c.line_breaks);
    EXPECT_EQ(text, c.want) << "for case " << c.name;
  }
}

TEST(AssemblerTextUtils, PiecesOfOneWordSetUnderEachOther) {
  struct Case {
    const char* name;
    model::Primitive last;
    model::Primitive next;
    bool abut;
    bool kern_in;
  };
  // "L" spans 0.1 to 0.11 and "AT" spans 0.107 to 0.127: it starts inside L's ink and reaches
  // 0.017 past it, so it both abuts and kerns in. "1" starts exactly where "Note" ends at 0.14, so
  // it abuts without being kerned back. "o" lies wholly inside "Word" and counts as neither.
  const Case kCases[] = {
      {"a logo's letter kerned back under its neighbour", piece("L", 0.1f),
       piece("AT", 0.107f, 0.5f, true), true, true},
      {"a copy drawn over a letter to embolden it", piece("T", 0.1f, 0.5f, true),
       piece("TE", 0.1005f, 0.5f, true), false, false},
      {"a script set after its word", piece("Note", 0.1f), piece("1", 0.14f), true, false},
      {"a piece drawn inside its neighbour", piece("Word", 0.1f), piece("o", 0.11f), false, false},
      {"white space drawn between", piece("L ", 0.1f, 0.5f, true), piece("AT", 0.107f), false,
       false},
      {"a piece on the next line", piece("L", 0.1f), piece("AT", 0.107f, 0.53f), false, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(pieces_abut(piece_edges(c.last), piece_edges(c.next)), c.abut) << "for " << c.name;
    EXPECT_EQ(pieces_kern_in(piece_edges(c.last), piece_edges(c.next)), c.kern_in)
        << "for " << c.name;
  }
}

}  // namespace
}  // namespace kivo::structure::assembler

namespace kivo::structure::assembler {
namespace {

// A script's piece: `content` in a box `height` high whose bottom is at `bottom`, 0.006 wide per
// character, starting at `x`.
model::Primitive small_piece(std::string content, float x, float bottom, float height = 0.012f) {
  // The box's top is `bottom - height`, so `bottom` is where the script's baseline sits.
  const auto width = static_cast<float>(content.size()) * 0.006f;
  return testing::text(std::move(content), box(x, bottom - height, width, height));
}

TEST(AssemblerTextUtils, ScriptsSetAfterTheirWord) {
  // The word "UF" at 11 pt: 0.02 wide, its box from 0.5 down to 0.52.
  struct Case {
    const char* name;
    model::Primitive next;
    float size;
    bool script;
  };
  // Against the word's bottom at 0.52, a bottom at 0.522 is lowered enough, but one at 0.5184
  // still reads as the word's baseline. A start at 0.125 leaves a 0.005 gap, too wide, while
  // 0.1195 overlaps the word by 0.0005 and still counts. A size of 6.6 pt against 11 pt passes; 11
  // pt and 4 pt do not.
  const Case kCases[] = {
      {"a lowered index right at the word's end", small_piece("L", 0.1205f, 0.522f), 6.6f, true},
      {"a raised mark right at the word's end", small_piece("2", 0.12f, 0.51f), 6.6f, true},
      {"a raised mark kerned a little into the word", small_piece("2", 0.1195f, 0.51f), 6.6f,
       true},
      {"smaller text on the word's baseline", small_piece("L", 0.1205f, 0.5184f), 6.6f, false},
      {"a raised mark a word space after the word", small_piece("2", 0.125f, 0.51f), 6.6f, false},
      {"a raised piece in the word's size", small_piece("2", 0.12f, 0.51f), 11.0f, false},
      {"a far smaller piece beside the word", small_piece("2", 0.12f, 0.51f), 4.0f, false},
      {"a small piece on the next line", small_piece("L", 0.12f, 0.55f), 6.6f, false},
  };
  const PieceEdges base = piece_edges(testing::text("UF", box(0.1f, 0.5f, 0.02f, 0.02f)));
  for (const Case& c : kCases)
    EXPECT_EQ(script_after(base, 11.0f, piece_edges(c.next), c.size), c.script) << "for " << c.name;
}

TEST(AssemblerTextUtils, TextGoingOnAfterAScript) {
  // The script spans 0.12 to 0.126 across, with its bottom at 0.51.
  const PieceEdges script = piece_edges(small_piece("2", 0.12f, 0.51f));
  struct Case {
    const char* name;
    model::Primitive next;
    bool goes_on;
  };
  // A bracket at 0.1262 leaves a 0.0002 gap and one at 0.1255 overlaps the script by 0.0005; both
  // go on it. "was" at 0.131 is 0.005 away, and " was" starts with white space, so neither goes on
  // the script.
  const Case kCases[] = {
      {"a bracket touching the script", piece(")", 0.1262f, 0.5f), true},
      {"a bracket kerned under the script", piece(")", 0.1255f, 0.5f), true},
      {"a word a space after it", piece("was", 0.131f, 0.5f), false},
      {"text drawn with its space first", piece(" was", 0.126f, 0.5f), false},
      {"the next line", piece("was", 0.1262f, 0.53f), false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(goes_on_script(script, piece_edges(c.next)), c.goes_on) << "for " << c.name;
}

}  // namespace
}  // namespace kivo::structure::assembler
