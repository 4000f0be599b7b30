#pragma once
// JSON leaf values of the document tree: floats widened exactly from 32 bits (null when not
// finite), 32-bit rounding of boxes and confidences, boxes, and texts made valid UTF-8 so that
// serialising the tree cannot fail on library output.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kivo::model {
struct BoundingBox;
struct StructureSource;
}  // namespace kivo::model

namespace kivo::output::json::values {

inline constexpr float kBoxFactor = 10000.0f;       // boxes keep 4 decimals
inline constexpr float kConfidenceFactor = 100.0f;  // confidences keep 2 decimals

// The exact 64-bit widening of `value`; null when it is infinite or NaN.
nlohmann::json float_value(float value);

// `value` × factor rounded half away from zero, ÷ factor, all in 32-bit floats, then widened.
nlohmann::json rounded_value(float value, float factor);

// {"h", "w", "x", "y"}: the box rounded to 4 decimals.
nlohmann::json box_object(const model::BoundingBox& box);

// The text with ill-formed UTF-8 replaced by U+FFFD.
nlohmann::json text_value(std::string_view text);

// text_value of the text, or null when absent.
nlohmann::json optional_text_value(const std::optional<std::string>& text);

// "format-derived", or "heuristic:" and the detector name.
std::string source_text(const model::StructureSource& source);

}  // namespace kivo::output::json::values
