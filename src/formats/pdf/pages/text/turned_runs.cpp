#include "formats/pdf/pages/text/turned_runs.hpp"

#include <algorithm>
#include <cmath>

namespace kivo::formats::pdf::pages::text::turned_runs {
namespace {

constexpr double kDegToRad = 0.017453292519943295;
// A baseline more than this many degrees off upright is turned; below it is the slight skew of a
// scanned page, which the line clustering corrects on its own.
constexpr float kUprightToleranceDeg = 1.0F;
// Two characters belong to one run when their angles differ by at most this much.
constexpr float kSameAngleDeg = 0.5F;
// Along the baseline, from where the previous character left the pen, in ems: a word gap may be
// wide, a step back (kerning, a mark) is short.
constexpr double kMaxGapEm = 1.5;
constexpr double kMaxBackEm = 0.5;
// Across the baseline, in ems.
constexpr double kMaxShiftEm = 0.25;
// Of the font size: a shift across the baseline smaller than this is rounding, not a raised or
// lowered glyph.
constexpr double kOnBaselineEm = 0.05;
// Of the font size: the flat box's extent below and above the baseline.
constexpr double kBelowEm = 0.2;
constexpr double kAboveEm = 0.8;

// The angle reduced into (-180, 180].
float signed_angle(float degrees) {
  float angle = std::fmod(degrees, 360.0F);
  if (angle > 180.0F)
    angle -= 360.0F;
  else if (angle <= -180.0F)
    angle += 360.0F;
  return angle;
}

bool is_turned(const engine::TextChar& ch) {
  if (ch.rotation >= -kUprightToleranceDeg && ch.rotation <= kUprightToleranceDeg)
    return false;  // the common case, decided without reducing the angle
  return std::fabs(signed_angle(ch.rotation)) > kUprightToleranceDeg;
}

bool is_blank(char32_t ch) {
  return ch <= 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0xA0;
}

// True when next continues the line of prev (both turned, content order).
bool continues_run(const engine::TextChar& prev, const engine::TextChar& next) {
  if (std::fabs(signed_angle(prev.rotation - next.rotation)) > kSameAngleDeg)
    return false;
  const double angle = static_cast<double>(prev.rotation) * kDegToRad;
  const double dir_x = std::cos(angle);
  const double dir_y = std::sin(angle);
  const double dx = next.origin_x - prev.origin_x;
  const double dy = next.origin_y - prev.origin_y;
  const double along = dx * dir_x + dy * dir_y - prev.advance;
  const double across = -dx * dir_y + dy * dir_x;
  const double em = std::max(static_cast<double>(prev.font_size), 1.0);
  return along <= kMaxGapEm * em && along >= -kMaxBackEm * em &&
         std::fabs(across) <= kMaxShiftEm * em;
}

// Lays the run chars[first, last) flat about the origin of chars[first].
void lay_run_flat(std::span<const engine::TextChar> chars, std::size_t first, std::size_t last,
                  std::uint32_t run, std::vector<FlatChar>& out) {
  const engine::TextChar& start = chars[first];
  const double angle = static_cast<double>(start.rotation) * kDegToRad;
  const double dir_x = std::cos(angle);
  const double dir_y = std::sin(angle);
  for (std::size_t idx = first; idx < last; ++idx) {
    const engine::TextChar& ch = chars[idx];
    const double dx = ch.origin_x - start.origin_x;
    const double dy = ch.origin_y - start.origin_y;
    const double along = dx * dir_x + dy * dir_y;
    double across = -dx * dir_y + dy * dir_x;
    const double em = static_cast<double>(ch.font_size);
    if (std::fabs(across) < kOnBaselineEm * em)
      across = 0.0;  // rounding of the turn: the run's characters share one baseline exactly
    FlatChar& flat = out[idx];
    flat.run = run;
    flat.origin_x = start.origin_x + along;
    flat.origin_y = start.origin_y + across;
    flat.box =
        engine::Box{flat.origin_x, flat.origin_y - kBelowEm * em,
                    std::max(static_cast<double>(ch.advance), 0.0), (kBelowEm + kAboveEm) * em};
  }
}

}  // namespace

std::vector<FlatChar> lay_flat(std::span<const engine::TextChar> chars) {
  if (std::none_of(chars.begin(), chars.end(), is_turned))
    return {};  // most pages
  std::size_t turned = 0;
  std::size_t counted = 0;
  for (const engine::TextChar& ch : chars) {
    if (is_blank(ch.unicode))
      continue;
    ++counted;
    turned += is_turned(ch) ? 1 : 0;
  }
  if (turned == 0 || 2 * turned > counted)
    return {};
  std::vector<FlatChar> out(chars.size());
  std::uint32_t runs = 0;
  std::size_t idx = 0;
  while (idx < chars.size()) {
    if (!is_turned(chars[idx])) {
      ++idx;
      continue;
    }
    std::size_t last = idx + 1;
    while (last < chars.size() && is_turned(chars[last]) &&
           continues_run(chars[last - 1], chars[last]))
      ++last;
    lay_run_flat(chars, idx, last, ++runs, out);
    idx = last;
  }
  return out;
}

}  // namespace kivo::formats::pdf::pages::text::turned_runs
