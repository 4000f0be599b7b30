#pragma once
// The page source of the layout renderers over the PDF engine layer.

#include <cstddef>
#include <memory>
#include <span>

#include "output/spatial/page_source.hpp"

namespace kivo::output::spatial {

// Opens bytes as a PDF without copying them; the bytes must outlive the source. Nothing when the
// engine cannot open them.
std::unique_ptr<PageSource> open_engine_source(std::span<const std::byte> bytes);

}  // namespace kivo::output::spatial
