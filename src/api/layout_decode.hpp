#pragma once
// The PDF decode that also renders the layout page maps (plain text, Markdown) from its own
// captures, so that each page's content is interpreted once for all of them.

#include <cstddef>
#include <span>

#include "model/decoder.hpp"
#include "model/result.hpp"
#include "output/layout_pages/layout_pages.hpp"

namespace kivo::api::document {

// What the layout renderings made of the decode's captures.
struct LayoutDecode {
  // The renderings asked for and their warnings, exactly as a layout render of their own gives
  // them; filled when the decode succeeds.
  output::layout_pages::LayoutPages pages;
  // Pages whose capture the layout renderers could not take (failed, or cut by the work budget
  // that the decode's images count towards) and captured once more themselves.
  std::size_t own_captures = 0;
};

// The PDF decoder's decode without image bytes (handing its primitives on to `finished` when
// given), rendering `wanted` on the way into `layout`.
Result<model::DecodeResult> decode_with_layout_pages(
    std::span<const std::byte> bytes, output::layout_pages::Wanted wanted, LayoutDecode& layout,
    const model::FinishedPrimitives* finished = nullptr);

}  // namespace kivo::api::document
