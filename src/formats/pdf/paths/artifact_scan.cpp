/*
 * Finds the straight lines and axis-aligned rectangles that a page paints inside artifact marked
 * content. ArtifactPathScan receives the content walk's operators and keeps a current matrix,
 * saved on a stack by q and on form entry, so each path point is stored already transformed. A
 * painting operator hands the finished path to finalize. finalize looks for an enclosing artifact
 * and either turns the path into a candidate through build_artifact_path_candidate or counts it as
 * too complex. scan_page_artifact_paths runs the walk over one page and folds those counts into a
 * single warning.
 */
#include "formats/pdf/paths/artifact_scan.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "formats/pdf/content_walk.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::paths {
namespace {

using decode::paths::LineItem;
using decode::paths::RectItem;
using Kind = PathSegment::Kind;

// Boxes thinner than this are lines.
constexpr float kThinBox = 2.0f;
// Edges whose x or y changes by at most this are axis-aligned.
constexpr float kAxisTolerance = 0.1f;

class ArtifactPathScan final : public content_walk::ContentWalk {
 public:
  using ContentWalk::ContentWalk;

  std::vector<ArtifactPathCandidate> candidates;
  // Keyed by label, so the std::map keeps the warning's list sorted (for example "background"
  // before "layout") whatever order the page paints them in.
  std::map<std::string, std::size_t> too_complex;  // by artifact label, in byte order

 private:
  void on_operation(const engine::Operation& operation) override {
    const std::string& op = operation.op;
    const std::vector<engine::Object>& args = operation.operands;
    if (op == "q") {
      // Only the matrix is saved. A Q with nothing saved (an unbalanced Q) leaves the matrix as it
      // is.
      saved_.push_back(ctm_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        ctm_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm") {
      // The new matrix goes before the current one, so points are mapped by the cm matrix first.
      // Operands that matrix_from rejects leave the matrix unchanged.
      if (std::optional<engine::Matrix> matrix = engine::matrix_from(args))
        ctm_ = matrix->then(ctm_);
    } else if ((op == "m" || op == "l") && args.size() >= 2) {
      double x = args[0].as_number().value_or(NAN);
      double y = args[1].as_number().value_or(NAN);
      ctm_.apply(x, y);
      path_.segments.push_back(PathSegment{op == "m" ? Kind::MoveTo : Kind::LineTo,
                                           static_cast<float>(x), static_cast<float>(y)});
    } else if (op == "c" || op == "v" || op == "y") {
      // Curves add no segment. The flag alone makes build_artifact_path_candidate reject the whole
      // path, so inside an artifact it is counted as too complex.
      path_.curved = true;
    } else if (op == "h") {
      path_.segments.push_back(PathSegment{Kind::Close});
    } else if (op == "re" && args.size() >= 4) {
      // re is stored as one Rectangle segment rather than four edges, so a rotated rectangle still
      // yields a box: the bounds of its four transformed corners.
      append_rectangle(args);
    } else if (op == "S" || op == "s") {
      if (op == "s")
        path_.segments.push_back(PathSegment{Kind::Close});
      finalize(true);
    } else if (op == "f" || op == "F" || op == "f*") {
      finalize(false);
    } else if (op == "B" || op == "B*" || op == "b" || op == "b*") {
      finalize(true);
    } else if (op == "n") {
      // n ends the path without painting. The path is dropped without reaching finalize, so it is
      // never counted.
      path_ = CurrentPath{};
    }
  }

  void on_xobject() override {
    if (!path_.segments.empty() || path_.curved)
      path_ = CurrentPath{};
  }

  void on_form_enter(const engine::Matrix& matrix) override {
    // Form entry saves the outer matrix and composes the form's matrix before it; on_form_leave
    // pops that entry again. The pending path is discarded on both sides, so no segments cross the
    // form boundary.
    saved_.push_back(ctm_);
    path_ = CurrentPath{};
    ctm_ = matrix.then(ctm_);
  }

  void on_form_leave() override {
    path_ = CurrentPath{};
    if (!saved_.empty()) {
      ctm_ = saved_.back();
      saved_.pop_back();
    }
  }

  void append_rectangle(const std::vector<engine::Object>& args) {
    const double x = args[0].as_number().value_or(NAN);
    const double y = args[1].as_number().value_or(NAN);
    const double w = args[2].as_number().value_or(NAN);
    const double h = args[3].as_number().value_or(NAN);
    // The corners are (x,y), (x+w,y), (x,y+h) and (x+w,y+h), each mapped through the current
    // matrix. Under 2 0 0 2 10 20 cm, the rectangle 5 5 100 50 re maps (5,5) to (20,30) and
    // (105,55) to (220,130), giving the box 20,30,200,100.
    double xs[4] = {x, x + w, x, x + w};
    double ys[4] = {y, y, y + h, y + h};
    for (int corner = 0; corner < 4; ++corner)
      ctm_.apply(xs[corner], ys[corner]);
    const double x0 = std::fmin(std::fmin(xs[0], xs[1]), std::fmin(xs[2], xs[3]));
    const double x1 = std::fmax(std::fmax(xs[0], xs[1]), std::fmax(xs[2], xs[3]));
    const double y0 = std::fmin(std::fmin(ys[0], ys[1]), std::fmin(ys[2], ys[3]));
    const double y1 = std::fmax(std::fmax(ys[0], ys[1]), std::fmax(ys[2], ys[3]));
    path_.segments.push_back(PathSegment{Kind::Rectangle, static_cast<float>(x0),
                                         static_cast<float>(y0), static_cast<float>(x1 - x0),
                                         static_cast<float>(y1 - y0)});
  }

  void finalize(bool stroked) {
    // Searched from the innermost entry outwards, so an artifact still applies under nested
    // non-artifact content such as an MCID. The innermost artifact supplies the kind.
    const std::vector<marked_content::MarkedContentContext>& stack = marked();
    const auto artifact =
        std::find_if(stack.rbegin(), stack.rend(),
                     [](const marked_content::MarkedContentContext& m) { return m.is_artifact; });
    if (artifact != stack.rend()) {
      if (std::optional<PdfPathItem> item = build_artifact_path_candidate(path_, stroked)) {
        candidates.push_back(ArtifactPathCandidate{*item, artifact->artifact_kind});
      } else if (path_.curved || !path_.segments.empty()) {
        ++too_complex[std::string(marked_content::artifact_label(artifact->artifact_kind))];
      }
    }
    path_ = CurrentPath{};
  }

  engine::Matrix ctm_{};
  std::vector<engine::Matrix> saved_;
  CurrentPath path_;
};

}  // namespace

std::optional<std::array<float, 4>> axis_aligned_rectangle_bbox(
    std::span<const PathSegment> segments) {
  if (segments.size() != 4 && segments.size() != 5)
    return std::nullopt;
  if (segments[0].kind != Kind::MoveTo || segments[1].kind != Kind::LineTo ||
      segments[2].kind != Kind::LineTo || segments[3].kind != Kind::LineTo ||
      (segments.size() == 5 && segments[4].kind != Kind::Close)) {
    return std::nullopt;
  }
  for (std::size_t edge = 0; edge < 3; ++edge) {
    const PathSegment& a = segments[edge];
    const PathSegment& b = segments[edge + 1];
    // An edge must be horizontal or vertical within 0.1. An edge from (0,0) to (10,0.5) changes x
    // by 10 and y by 0.5, both above 0.1, so the shape is rejected.
    if (!(std::fabs(a.x - b.x) <= kAxisTolerance || std::fabs(a.y - b.y) <= kAxisTolerance))
      return std::nullopt;
  }
  // The box spans only the four points. A Close segment carries x and y of 0 and would otherwise
  // pull the box to the origin.
  float x0 = segments[0].x, y0 = segments[0].y, x1 = x0, y1 = y0;
  for (std::size_t idx = 1; idx < 4; ++idx) {
    x0 = std::fmin(x0, segments[idx].x);
    y0 = std::fmin(y0, segments[idx].y);
    x1 = std::fmax(x1, segments[idx].x);
    y1 = std::fmax(y1, segments[idx].y);
  }
  return std::array<float, 4>{x0, y0, x1 - x0, y1 - y0};
}

std::optional<PdfPathItem> build_artifact_path_candidate(const CurrentPath& path, bool stroked) {
  if (path.curved)
    return std::nullopt;
  const std::vector<PathSegment>& segments = path.segments;
  std::optional<std::array<float, 4>> box = axis_aligned_rectangle_bbox(segments);
  // A lone re, optionally followed by h, supplies its box directly. A re followed by other
  // segments passes neither test.
  if (!box && !segments.empty() && segments[0].kind == Kind::Rectangle &&
      (segments.size() == 1 || (segments.size() == 2 && segments[1].kind == Kind::Close))) {
    box = std::array<float, 4>{segments[0].x, segments[0].y, segments[0].width, segments[0].height};
  }
  if (box) {
    const auto [x, y, w, h] = *box;
    // A box under 2 units either way is a line. Stroked, it runs from corner to opposite corner,
    // so 72 700 100 1 re S gives (72,700)-(172,701); filled, it gives nothing and is counted by
    // the caller.
    if (w < kThinBox || h < kThinBox) {
      if (!stroked)
        return std::nullopt;
      return LineItem{x, y, x + w, y + h, 0.0f, {}};
    }
    return RectItem{x, y, w, h, 0.0f, std::nullopt, std::nullopt};
  }
  const bool two_points =
      (segments.size() == 2 || (segments.size() == 3 && segments[2].kind == Kind::Close)) &&
      segments[0].kind == Kind::MoveTo && segments[1].kind == Kind::LineTo;
  if (!two_points || !stroked)
    return std::nullopt;
  const PathSegment& a = segments[0];
  const PathSegment& b = segments[1];
  // Each axis is ordered low to high, so the reversed line (300,50)-(100,50) gives x0 = 100.
  return LineItem{
      std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y), 0.0f, {}};
}

std::optional<std::vector<ArtifactPathCandidate>> scan_page_artifact_paths(
    const engine::Document& document, std::size_t page_index, std::uint32_t page,
    std::vector<kivo::model::Warning>& warnings, const engine::Object* resources) {
  constexpr std::string_view kSubject = "PDF vector artifacts";
  std::optional<content_walk::PageSource> source =
      content_walk::read_page_source(document, page_index, resources, kSubject, page, warnings);
  if (!source)
    return std::nullopt;
  ArtifactPathScan scan(document, kSubject, page, warnings);
  if (!scan.walk_page(page_index, *source))
    return std::nullopt;
  // All too-complex paths of the page make one warning. Counts {background: 1, layout: 2} give a
  // total of 3 and the list "1 background, 2 layout".
  if (!scan.too_complex.empty()) {
    std::size_t total = 0;
    std::string list;
    for (const auto& [label, count] : scan.too_complex) {
      total += count;
      list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + label;
    }
    scan.warn(kivo::model::str_cat("Detected ", std::to_string(total),
                                   " explicit PDF vector artifact path(s) too complex to correlate "
                                   "precisely; leaving them unfiltered (",
                                   list, ")"));
  }
  return std::move(scan.candidates);
}

}  // namespace kivo::formats::pdf::paths
