/*
 * Reads a page's /Link annotations into pairs of URI and rectangle. The page dictionary comes from
 * the caller or from find_page_in_tree. The /Annots array and each annotation, action, URI and
 * rectangle entry go through resources::resolve_object, so both direct and referenced objects are
 * read. uri_of and rect_of each turn one annotation into its part or nullopt, and an annotation
 * missing either is dropped without an error; only failures to reach the page or its /Annots come
 * back as an EngineError.
 */
#include "formats/pdf/annotations/extract.hpp"

#include <cmath>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"
#include "formats/pdf/resources.hpp"

namespace kivo::formats::pdf::annotations::extract {
namespace {

// Minimum that ignores a NaN operand.
float min_ignoring_nan(float a, float b) {
  // If both operands are NaN, the result is NaN.
  if (std::isnan(a))
    return b;
  if (std::isnan(b))
    return a;
  return a < b ? a : b;
}

// The page's dictionary through the engine's page list (the same page content capture reads).
// When no page tree can be read, that list holds the page objects found in the file, and the
// catalog, which leads to no tree, is not asked for one.
engine::Outcome<engine::Object> find_page_in_tree(const engine::Document& document,
                                                  std::size_t page_index) {
  // The catalog and its /Pages reference are checked only when the page tree was read; a failure
  // there is returned before the page index is looked at.
  if (!document.page_tree_lost()) {
    engine::Outcome<engine::Object> catalog = document.catalog();
    if (!catalog.ok())
      return catalog.error();
    if (!catalog->has_dict())
      return engine::EngineError{"Catalog is not a dictionary"};
    const engine::Object* pages = catalog->get("Pages");
    if (pages == nullptr || !pages->is_ref())
      return engine::EngineError{"Missing /Pages reference"};
  }
  // This message's "not found in" text is what apply_link_annotations takes as a page without
  // links rather than a failure.
  if (page_index >= document.page_count()) {
    return engine::EngineError{"Page " + std::to_string(page_index) + " not found in page tree"};
  }
  // A failed load is returned as it is; a loaded object that is not a dictionary becomes an error.
  engine::Outcome<engine::Object> page = document.load(document.pages()[page_index].ref);
  if (page.ok() && !page->has_dict())
    return engine::EngineError{"Page tree node is not a dict"};
  return page;
}

std::optional<std::string> uri_of(const engine::Document& document,
                                  const engine::Object& annotation) {
  // An /A entry with a /URI decides the result even when that URI gives no text. An /A without
  // /URI falls through to the annotation's own /URI. An /A that does not resolve to a dictionary
  // ends with nullopt.
  if (const engine::Object* action_entry = annotation.get("A")) {
    std::optional<engine::Object> action = resources::resolve_object(document, *action_entry);
    if (!action || !action->has_dict())
      return std::nullopt;
    if (const engine::Object* uri = action->get("URI")) {
      std::optional<engine::Object> value = resources::resolve_object(document, *uri);
      return value ? extract_string_value(*value) : std::nullopt;
    }
  }
  const engine::Object* own = annotation.get("URI");
  if (own == nullptr)
    return std::nullopt;
  std::optional<engine::Object> value = resources::resolve_object(document, *own);
  return value ? extract_string_value(*value) : std::nullopt;
}

std::optional<model::BoundingBox> rect_of(const engine::Document& document,
                                          const engine::Object& annotation,
                                          const model::PageDimensions& dims) {
  const engine::Object* entry = annotation.get("Rect");
  if (entry == nullptr)
    return std::nullopt;
  std::optional<engine::Object> rect = resources::resolve_object(document, *entry);
  // Only the first four items are read; extra items are ignored, and any item that is not a number
  // drops the rectangle.
  if (!rect || !rect->is_array() || rect->size() < 4)
    return std::nullopt;
  float numbers[4] = {};
  for (std::size_t idx = 0; idx < 4; ++idx) {
    const std::optional<double> value = rect->items()[idx].as_number();
    if (!value)
      return std::nullopt;
    numbers[idx] = static_cast<float>(*value);
  }
  // The corners may come in either order, so the origin is the smaller of each pair and the size
  // their absolute difference: [100, 700, 50, 680] gives x 50, y 680, width 50 and height 20,
  // before normalize_bbox turns them into page fractions.
  const float x = min_ignoring_nan(numbers[0], numbers[2]);
  const float y = min_ignoring_nan(numbers[1], numbers[3]);
  return dims.normalize_bbox(true, x, y, std::fabs(numbers[2] - numbers[0]),
                             std::fabs(numbers[3] - numbers[1]));
}

}  // namespace

std::optional<std::string> extract_string_value(const engine::Object& object) {
  std::string text;
  // Names are copied byte for byte; strings are decoded and encoded again as UTF-8.
  if (object.is_name()) {
    text = object.text();
  } else if (object.is_string()) {
    for (const char32_t ch : pages::text::decode_utf8(object.text()))
      pages::text::append_utf8(text, ch);
  } else {
    return std::nullopt;
  }
  // Text that is only white space counts as no value.
  const std::string_view trimmed = pages::text::trim_white_space(text);
  if (trimmed.empty())
    return std::nullopt;
  return std::string(trimmed);
}

engine::Outcome<std::vector<LinkAnnotation>> extract_link_annotations_inner(
    const engine::Document& document, std::size_t page_index, const model::PageDimensions& dims,
    const engine::Object* page_dict) {
  // looked_up holds a page found here, so page_dict can point at it for the rest of the call.
  engine::Object looked_up;
  if (page_dict == nullptr) {
    engine::Outcome<engine::Object> page = find_page_in_tree(document, page_index);
    if (!page.ok())
      return page.error();
    looked_up = std::move(*page);
    page_dict = &looked_up;
  }
  // A page dictionary without entries is treated as having no /Annots.
  const engine::Object* annots_entry = page_dict->size() > 0 ? page_dict->get("Annots") : nullptr;
  // Callers match this exact text to tell a page without links from a failure.
  if (annots_entry == nullptr)
    return engine::EngineError{"No /Annots on page"};
  std::optional<engine::Object> annots = resources::resolve_object(document, *annots_entry);
  if (!annots)
    return engine::EngineError{"Failed to resolve /Annots"};
  if (!annots->is_array())
    return engine::EngineError{"/Annots is not an array"};

  std::vector<LinkAnnotation> links;
  for (const engine::Object& element : annots->items()) {
    std::optional<engine::Object> annotation = resources::resolve_object(document, element);
    // Elements that do not resolve, are not dictionaries or are empty are skipped, as are subtypes
    // other than Link.
    if (!annotation || !annotation->has_dict() || annotation->size() == 0)
      continue;
    if (annotation->get_name("Subtype") != "Link")
      continue;
    std::optional<std::string> uri = uri_of(document, *annotation);
    if (!uri)
      continue;
    std::optional<model::BoundingBox> rect = rect_of(document, *annotation, dims);
    if (!rect)
      continue;
    // Only annotations with both a URI and a rectangle are kept, in /Annots order.
    links.push_back(LinkAnnotation{std::move(*uri), *rect});
  }
  return links;
}

}  // namespace kivo::formats::pdf::annotations::extract
