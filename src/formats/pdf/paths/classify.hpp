#pragma once
// Removal of the page's drawings that repeat an artifact drawing found by the content scan.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/pdf/paths/artifact_scan.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::paths::classify {

// Pairs each drawing, in order, with the first unused candidate of its kind within 1 unit (lines
// by their smaller and larger x and y, rectangles by x, y, width and height; a NaN never
// matches), drops the paired drawings and counts them by artifact label. Returns the rest in order.
std::vector<PdfPathItem> match_artifact_paths(std::vector<PdfPathItem> drawings,
                                              std::span<const ArtifactPathCandidate> candidates,
                                              std::vector<bool>& used, std::size_t& removed,
                                              std::map<std::string, std::uint64_t>& kind_counts);

// The items no candidate matches, in order; one FilteredArtifact warning when any was removed.
// Without candidates (the scan failed) or with none, the items are returned unchanged.
std::vector<PdfPathItem> filter_artifact_paths(
    std::vector<PdfPathItem> items,
    const std::optional<std::vector<ArtifactPathCandidate>>& candidates, std::uint32_t page,
    std::vector<kivo::model::Warning>& warnings);

}  // namespace kivo::formats::pdf::paths::classify
