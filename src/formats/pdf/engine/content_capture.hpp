#pragma once
// Internal to the engine: one interpretation pass over a page's content stream.

#include <optional>
#include <string>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/engine/session.hpp"

namespace kivo::formats::pdf::engine::detail {

// Runs the page's /Contents with the resources of `resources_owner` (the page or the ancestor
// whose /Resources the page inherits) into `out`, then the text of its annotations' appearances
// (run_annotation_appearances), leaving out characters whose box centre lies outside `visible`. Returns false with the error text on failure; whatever was captured before
// the failure stays in `out`.
bool capture_content(Session& session, Ref page, std::optional<Ref> resources_owner,
                     std::optional<Box> visible, const CaptureOptions& options, PageContent& out,
                     std::string& error);

}  // namespace kivo::formats::pdf::engine::detail
