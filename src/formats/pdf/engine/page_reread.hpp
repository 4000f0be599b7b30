#pragma once
// Internal to the engine: a page captured again from its content with what the library cannot
// read taken out, once its first capture failed on such an element or read its content in part.

#include <optional>
#include <vector>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {

// How the page is captured again, from its content with the library's trouble taken out.
struct Recapture {
  Session& session;
  Ref page;
  int owner_num = 0;
  std::optional<Box> visible;
  const CaptureOptions& options;
  const std::vector<int>& redrawn;
};

// Whether the library reported a content stream that ends inside an array.
bool reports_unclosed_array(const LibraryMessages& messages);

// Captures the page again with the stray array openers of its content taken out (see
// content_repair.hpp), when it has any, and keeps that capture in `out` with a warning; returns
// whether it did. Any failure leaves `out` as it was.
bool recapture_without_stray_arrays(const Recapture& how, PageContent& out) noexcept;

// Captures a page whose capture failed again with the elements that the library cannot read taken
// out of its content and of the forms it runs (see content_repair.hpp), and keeps that capture in
// `out` with a warning telling what was taken out; returns whether it did. Any failure leaves
// `out` as it was.
bool recapture_without_unreadable_elements(const Recapture& how, PageContent& out) noexcept;

}  // namespace kivo::formats::pdf::engine::detail
