#pragma once
// Lines and rectangles of a tagged document that recur at the same place in the top or bottom
// band of several pages without being marked as artifacts (header and footer rules, coloured
// bands): each recurrence is reported as a suspected artifact; nothing is removed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/pdf/decode/paths.hpp"
#include "formats/pdf/tagged/model.hpp"
#include "model/geometry.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::artifact_risk {

struct PathRiskRecord {
  bool rect = false;  // "rect", else "line"
  std::uint32_t color_key = 0;
  std::int16_t x = 0, y = 0, width = 0, height = 0;  // thousandths of the page
  bool bottom = false;
  std::uint32_t page = 0;
};

class ArtifactRiskCollector {
 public:
  // Records the page's band lines and rectangles (tagged documents, pages with reading items).
  void note_paths(std::span<const decode::paths::PdfPathItem> items,
                  const kivo::model::PageDimensions& dims, std::uint32_t page, bool is_tagged,
                  const tagged::model::TaggedPageContext* page_context);
  // One SuspectedArtifact warning per page and pattern seen on two or more pages.
  void emit_warnings(std::vector<kivo::model::Warning>& warnings) const;

 private:
  std::vector<PathRiskRecord> records_;
};

}  // namespace kivo::formats::pdf::artifact_risk
