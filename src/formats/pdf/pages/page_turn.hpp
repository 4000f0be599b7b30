#pragma once
// A page whose text is drawn turned (a landscape table set sideways, a page upside down) is read
// in the orientation its text stands upright in: its capture and its dimensions are turned by
// quarter turns about the visible box, so that lines run left to right and follow each other from
// the top down, and every box the page yields lies in that upright page.

#include <cstdint>

#include "formats/pdf/engine/page_content.hpp"
#include "model/geometry.hpp"

namespace kivo::formats::pdf::pages::page_turn {

// Clockwise quarter turns (0 to 3) that bring most of the page's text upright; 0 leaves the page
// as it stands (upright text, or no text).
std::uint8_t upright_turns(const engine::PageContent& content);

// Turns every position of the capture (characters, spans, paths, drawings, images) clockwise by
// `turns` quarters about the crop box of `dims`, into the page that turned_dimensions gives;
// character and span angles turn with them.
void turn_content(engine::PageContent& content, const model::PageDimensions& dims,
                  std::uint8_t turns);

// One box of the page (user space) turned clockwise by `turns` quarters as turn_content turns it.
engine::Box turned_box(const engine::Box& box, const model::PageDimensions& dims,
                       std::uint8_t turns);

// The page turned clockwise by `turns` quarters: its boxes start at the origin, width and height
// swap for an odd number of turns.
model::PageDimensions turned_dimensions(const model::PageDimensions& dims, std::uint8_t turns);

// A box in page fractions (origin top left, y downward) of the unturned page, in the page turned
// clockwise by `turns` quarters.
model::BoundingBox turn_fractions(const model::BoundingBox& box, std::uint8_t turns);

}  // namespace kivo::formats::pdf::pages::page_turn
