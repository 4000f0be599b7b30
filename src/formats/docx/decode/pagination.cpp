/*
 * Chooses a DOCX page count from up to three optional sources and words the warning that says
 * which source the count rests on.
 */
#include "formats/docx/decode/pagination.hpp"

#include <algorithm>

#include "model/str_cat.hpp"

namespace kivo::formats::docx::decode {

using model::PaginationBasis;

PageCountDecision decide_page_count(const PageCountSources& sources) {
  const uint32_t candidate =
      std::max(sources.rendered.value_or(0), sources.explicit_pages.value_or(0));
  // Example: rendered 3, explicit 5, app 4 gives candidate 5 and a count of 5 on explicit breaks;
  // with app 7 instead, the count becomes 7 on application metadata.
  const uint32_t final_count = sources.app ? std::max(candidate, *sources.app) : candidate;
  PageCountDecision decision;
  // With every source absent or 0, the default decision is returned: 1 page on fallback-default.
  if (final_count == 0)
    return decision;
  decision.page_count = final_count;
  // An absent optional never equals the count, and rendered is tested first, so it wins a tie.
  if (sources.rendered == final_count)
    decision.provenance.basis = PaginationBasis::RenderedPageBreakMarkers;
  else if (sources.explicit_pages == final_count)
    decision.provenance.basis = PaginationBasis::ExplicitBreaks;
  else
    decision.provenance.basis = PaginationBasis::ApplicationMetadata;
  return decision;
}

std::optional<std::string> docx_pagination_warning(const PageCountDecision& decision,
                                                   const PageCountSources& sources) {
  const std::string count = std::to_string(decision.page_count);
  switch (decision.provenance.basis) {
    case PaginationBasis::RenderedPageBreakMarkers:
      // Here app can only be below the count, since the count is at least app; the warning then
      // names both numbers.
      if (sources.app && *sources.app != decision.page_count) {
        return model::str_cat("DOCX page count uses w:lastRenderedPageBreak markers (", count,
                              ") while docProps/app.xml reports ", std::to_string(*sources.app));
      }
      return model::str_cat("DOCX page count uses w:lastRenderedPageBreak markers (", count,
                            ") rather than true rendered pagination");
    case PaginationBasis::ApplicationMetadata:
      return model::str_cat("DOCX page count uses docProps/app.xml estimate (", count,
                            ") rather than rendered pagination");
    case PaginationBasis::ExplicitBreaks:
      return model::str_cat("DOCX page count (", count,
                            ") was inferred from explicit page breaks only");
    default: return std::nullopt;
  }
}

}  // namespace kivo::formats::docx::decode
