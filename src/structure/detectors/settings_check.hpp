#pragma once
// Messages of the detectors' validate(): one per setting that was out of range and reset.

#include <string>
#include <string_view>

#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::structure::detectors {

// detector ": " setting " " value " clamped to " replacement, then " (" allowed ")" when given.
inline std::string clamped_message(std::string_view detector, std::string_view setting, float value,
                                   std::string_view replacement, std::string_view allowed = {}) {
  std::string message = model::str_cat(detector, ": ", setting, " ", model::float_text(value),
                                       " clamped to ", replacement);
  if (!allowed.empty())
    message += model::str_cat(" (", allowed, ")");
  return message;
}

// True for a value in [0, 1]; NaN is out of range.
inline bool in_unit_range(float value) {
  return value >= 0.0f && value <= 1.0f;
}

}  // namespace kivo::structure::detectors
