// Opaque fills over the page's text (covered_text.hpp): the capture device hands each filled path
// here, and the transparency groups it opens and closes. Every callback here has only plain locals
// across the library's calls.
#include <array>
#include <cmath>
#include <cstddef>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

bool same_point(fz_point a, fz_point b) {
  return std::fabs(a.x - b.x) < 1e-3F && std::fabs(a.y - b.y) < 1e-3F;
}

// The points of a path walked in user space, to tell one axis-aligned rectangle.
struct RectangleWalk {
  fz_matrix ctm;
  std::array<fz_point, 5> points{};
  std::size_t count = 0;
  bool plain = true;  // moves and straight lines only, one subpath

  // Four corners (the last point may repeat the first) whose edges alternate horizontal and
  // vertical.
  bool is_axis_rectangle() const {
    if (!(count == 4 || (count == 5 && same_point(points[0], points[4]))))
      return false;
    bool previous_horizontal = false;
    for (std::size_t idx = 0; idx < 4; ++idx) {
      const fz_point a = points[idx];
      const fz_point b = points[(idx + 1) % 4];
      const bool horizontal = std::fabs(a.y - b.y) < 1e-3F;
      const bool vertical = std::fabs(a.x - b.x) < 1e-3F;
      if (horizontal == vertical || (idx > 0 && horizontal == previous_horizontal))
        return false;
      previous_horizontal = horizontal;
    }
    return true;
  }
};

void cover_moveto(fz_context*, void* arg, float x, float y) {
  auto& walk = *static_cast<RectangleWalk*>(arg);
  if (walk.count > 0)
    walk.plain = false;
  else
    walk.points[walk.count++] = fz_transform_point(fz_make_point(x, y), walk.ctm);
}
void cover_lineto(fz_context*, void* arg, float x, float y) {
  auto& walk = *static_cast<RectangleWalk*>(arg);
  if (walk.count == 0 || walk.count >= walk.points.size())
    walk.plain = false;
  else
    walk.points[walk.count++] = fz_transform_point(fz_make_point(x, y), walk.ctm);
}
void cover_curveto(fz_context*, void* arg, float, float, float, float, float, float) {
  static_cast<RectangleWalk*>(arg)->plain = false;
}
void cover_quadto(fz_context*, void* arg, float, float, float, float) {
  static_cast<RectangleWalk*>(arg)->plain = false;
}
void cover_closepath(fz_context*, void*) {}
void cover_rectto(fz_context*, void* arg, float x0, float y0, float x1, float y1) {
  auto& walk = *static_cast<RectangleWalk*>(arg);
  if (walk.count > 0) {
    walk.plain = false;
    return;
  }
  const fz_point corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const fz_point& corner : corners)
    walk.points[walk.count++] = fz_transform_point(corner, walk.ctm);
}

}  // namespace

void note_cover(fz_context* ctx, CaptureState& state, const fz_path* path, fz_matrix ctm,
                fz_rect scissor) {
  if (!state.take_covers || state.see_through_groups > 0 || state.out->chars.empty() ||
      state.covers.size() >= kMaxPageCovers)
    return;
  const fz_rect area = fz_intersect_rect(fz_bound_path(ctx, path, nullptr, ctm), scissor);
  // A rule or a hairline (a table's lines drawn as thin filled boxes) hides no glyph.
  constexpr float kMinCoverPt = 2.0F;
  if (fz_is_empty_rect(area) || fz_is_infinite_rect(area) || area.x1 - area.x0 < kMinCoverPt ||
      area.y1 - area.y0 < kMinCoverPt)
    return;
  static const fz_path_walker walker = {cover_moveto, cover_lineto, cover_curveto, cover_closepath,
                                        cover_quadto, nullptr,      nullptr,       cover_rectto};
  RectangleWalk walk{ctm};
  fz_walk_path(ctx, path, &walker, &walk);
  if (!walk.plain || !walk.is_axis_rectangle())
    return;
  try {
    state.covers.push_back(Cover{Box{area.x0, area.y0, static_cast<double>(area.x1) - area.x0,
                                     static_cast<double>(area.y1) - area.y0},
                                 state.out->chars.size()});
  } catch (...) {
    state.failed = true;
  }
  state.repeated.forget();
}

void open_group(CaptureState& state, bool see_through) noexcept {
  try {
    state.open_groups.push_back(see_through);
  } catch (...) {
    state.failed = true;
    return;
  }
  state.see_through_groups += see_through ? 1 : 0;
}

void close_group(CaptureState& state) noexcept {
  if (state.open_groups.empty())
    return;
  state.see_through_groups -= state.open_groups.back() ? 1 : 0;
  state.open_groups.pop_back();
}

}  // namespace kivo::formats::pdf::engine::detail
