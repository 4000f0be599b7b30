/*
 * Builds the JSON leaf values of the document tree. Floats become doubles, or null when not
 * finite, since JSON has no form for NaN or infinity. Box coordinates are rounded to a fixed
 * number of decimals in 32-bit arithmetic before widening. Texts that are all ASCII pass through
 * as they are; any other text goes to to_valid_utf8.
 */
#include "output/json/values.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "model/geometry.hpp"
#include "model/number_text.hpp"
#include "model/provenance.hpp"
#include "output/prim_spatial/text_ops.hpp"

namespace kivo::output::json::values {

nlohmann::json float_value(float value) {
  if (!std::isfinite(value))
    return nullptr;
  return static_cast<double>(value);
}

// Example with kBoxFactor: 1.23456 becomes 12345.6, rounds to 12346, and divides back to the float
// nearest 1.2346. The division is done in float, so the widened double keeps float's error and
// does not become a fresh double rounding.
nlohmann::json rounded_value(float value, float factor) {
  const float scaled = value * factor;
  const float whole = model::round_half_away(scaled);
  return float_value(whole / factor);
}

nlohmann::json box_object(const model::BoundingBox& box) {
  nlohmann::json object = nlohmann::json::object();
  object["h"] = rounded_value(box.height, kBoxFactor);
  object["w"] = rounded_value(box.width, kBoxFactor);
  object["x"] = rounded_value(box.x, kBoxFactor);
  object["y"] = rounded_value(box.y, kBoxFactor);
  return object;
}

nlohmann::json text_value(std::string_view text) {
  // ASCII, by far the most common text, is valid as it stands.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
  if (ascii)
    return std::string(text);
  return prim_spatial::text_ops::to_valid_utf8(text);
}

nlohmann::json optional_text_value(const std::optional<std::string>& text) {
  if (!text)
    return nullptr;
  return text_value(*text);
}

std::string source_text(const model::StructureSource& source) {
  if (const auto* heuristic = source.get_if<model::StructureSource::HeuristicDetected>()) {
    // The detector name goes through text_value, so a name that is not ASCII is repaired before it
    // is joined to the prefix.
    return "heuristic:" + text_value(heuristic->name()).get<std::string>();
  }
  return "format-derived";
}

}  // namespace kivo::output::json::values
