#include "structure/layout/backdrop.hpp"

namespace kivo::structure::layout {

namespace {
constexpr float kMinBackdropHeight = 0.008f;
}  // namespace

bool is_backdrop(const model::Primitive& primitive) {
  if (!(primitive.bbox.height >= kMinBackdropHeight))
    return false;
  return primitive.kind.is<model::PrimitiveKind::Rectangle>() ||
         (primitive.kind.is<model::PrimitiveKind::Line>() &&
          primitive.bbox.width > primitive.bbox.height);
}

}  // namespace kivo::structure::layout
