#pragma once
// The page-count decision of a WordprocessingML document. A DOCX file records no pagination of its
// own, so the count is always an estimate from three sources: rendered page-break markers, explicit
// page breaks, and the count the writing application stored in docProps/app.xml.

#include <cstdint>
#include <optional>
#include <string>

#include "model/provenance.hpp"

namespace kivo::formats::docx::decode {

struct PageCountSources {
  std::optional<uint32_t> app;             // docProps/app.xml, when greater than 0
  std::optional<uint32_t> rendered;        // w:lastRenderedPageBreak markers + 1
  std::optional<uint32_t> explicit_pages;  // explicit page breaks + 1, or the walk's page count
};

struct PageCountDecision {
  uint32_t page_count = 1;
  model::PaginationProvenance provenance{model::ValueOrigin::Estimated,
                                         model::PaginationBasis::FallbackDefault};
};

// The larger of rendered and explicit, raised to the app count when there is one; 1 with
// fallback-default when all are absent or 0. On a tie rendered markers win over explicit breaks,
// and both over docProps/app.xml.
PageCountDecision decide_page_count(const PageCountSources& sources);

// The warning that says what the count rests on; none for fallback-default.
std::optional<std::string> docx_pagination_warning(const PageCountDecision& decision,
                                                   const PageCountSources& sources);

}  // namespace kivo::formats::docx::decode
