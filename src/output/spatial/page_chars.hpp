#pragma once
// The positioned characters of a PDF page as the layout renderers read them, and the font names they refer to.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kivo::output::spatial {

// One character of a page, in extraction order. The box is in the page's PDF user space with y upward (after the
// page has been turned upright, see spatial.hpp).
struct PdfChar {
  char32_t ch = 0;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::uint32_t font = 0;    // index into the FontTable the characters were read with
  std::uint16_t weight = 0;  // numeric font weight; 600, 700, 800 and 900 read as bold
  bool italic = false;       // the reading library's italic flag
  // Counter-clockwise quarter turns (0..3) of the character's writing direction in user space: 0 for upright text,
  // 1 for text running upward, 2 for text upside down, 3 for text running downward.
  std::uint8_t quarter_turns = 0;
  float size = 0.0f;  // font size in points; 0 when unknown (the box height stands in)
  // 1-based run of turned text on an upright page, laid flat where it starts (the box then is its
  // flat box); 0 for other characters. Word building keeps each such run to itself.
  std::uint32_t turned_run = 0;
};

// The size a character's gaps are measured in: its font size, else its box height.
[[nodiscard]] inline float em_of(const PdfChar& c) noexcept {
  return c.size > 0.0f ? c.size : c.height;
}

// Facts about one font name, computed once per name.
struct FontInfo {
  std::string name;     // as stored in the file, subset tag included
  std::string cleaned;  // the name without its subset tag: the grouping font of word building
  bool bold = false;    // is_bold_font(name); computed only by a styled table
  bool italic = false;  // is_italic_font(name); computed only by a styled table
  float space_width = 0.0f;  // the width the file gives the font's space, in ems; 0 when none
};

// Interned font names of one render call. A styled table (Markdown) also evaluates the bold and italic name rules.
class FontTable {
 public:
  explicit FontTable(bool styled) : styled_(styled) {}

  // Index of name, adding it on first sight.
  std::uint32_t intern(std::string_view name);
  // Notes the width the file gives the space of font `id` (in ems), unless one is known already.
  void note_space_width(std::uint32_t id, float width);

  std::span<const FontInfo> fonts() const { return fonts_; }

 private:
  bool styled_;
  std::vector<FontInfo> fonts_;
  std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace kivo::output::spatial
