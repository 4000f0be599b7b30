/*
 * Interns font names, building each name's cleaned form once, and evaluates the bold and italic
 * name rules only for a styled table; keeps each font's first positive space width.
 */
#include "output/spatial/page_chars.hpp"

#include "formats/pdf/pages/fonts.hpp"

namespace kivo::output::spatial {

std::uint32_t FontTable::intern(std::string_view name) {
  namespace fonts = formats::pdf::pages::fonts;
  // A new name takes the current table size as its index; a repeated name returns its stored
  // index.
  auto [it, added] =
      index_.try_emplace(std::string(name), static_cast<std::uint32_t>(fonts_.size()));
  if (added) {
    FontInfo info{std::string(name), fonts::clean_font_name(name)};
    if (styled_) {
      info.bold = fonts::is_bold_font(name);
      info.italic = fonts::is_italic_font(name);
    }
    fonts_.push_back(std::move(info));
  }
  return it->second;
}

void FontTable::note_space_width(std::uint32_t id, float width) {
  // Ignores unknown ids and non-positive widths; the first positive width stays.
  if (id < fonts_.size() && fonts_[id].space_width == 0.0f && width > 0.0f)
    fonts_[id].space_width = width;
}

}  // namespace kivo::output::spatial
