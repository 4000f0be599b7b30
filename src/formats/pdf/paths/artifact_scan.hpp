#pragma once
// Vector paths painted inside /Artifact marked content, found by interpreting the page's content
// stream: each simple one (a straight line or an axis-aligned rectangle) becomes a candidate with
// its artifact kind; the others are counted as too complex to correlate.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/pdf/decode/paths.hpp"
#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/marked_content.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::paths {

using decode::paths::PdfPathItem;

// An artifact drawing of the page: its geometry (user space) and the kind of its artifact.
struct ArtifactPathCandidate {
  PdfPathItem item{};
  marked_content::ArtifactKind kind = marked_content::ArtifactKind::Unspecified;
};

// One segment of the current path, in user space (after the current matrix).
struct PathSegment {
  enum class Kind : std::uint8_t { MoveTo, LineTo, Rectangle, Close };
  Kind kind = Kind::MoveTo;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;  // Rectangle only
  float height = 0.0f;
};

struct CurrentPath {
  std::vector<PathSegment> segments{};
  bool curved = false;
};

// The box (x, y, width, height) of a move-to and three line-to segments (and an optional close)
// whose first three edges are each horizontal or vertical within 0.1; nullopt otherwise.
std::optional<std::array<float, 4>> axis_aligned_rectangle_bbox(
    std::span<const PathSegment> segments);

// The candidate geometry of one painted path: thin boxes and two-point paths are lines when
// stroked, boxes at least 2 units each way are rectangles; curves and other shapes give nothing.
std::optional<PdfPathItem> build_artifact_path_candidate(const CurrentPath& path, bool stroked);

// Scans one page. Nullopt (after a warning) when its resources or content cannot be read or
// parsed; the page's paths are then left unfiltered. `resources` are the page cache's, if any.
std::optional<std::vector<ArtifactPathCandidate>> scan_page_artifact_paths(
    const engine::Document& document, std::size_t page_index, std::uint32_t page,
    std::vector<kivo::model::Warning>& warnings, const engine::Object* resources);

}  // namespace kivo::formats::pdf::paths
