/*
 * Turns a page's /Annots array into Annotation records in array order. It follows at most one
 * reference each for the array, each entry, /Rect, /A and each /URI. Inline dictionary entries
 * carry no ref, while loaded ones keep the reference they came from. Any value the loader fails on
 * counts as absent rather than as an error.
 */
#include "formats/pdf/engine/annotations.hpp"

#include "formats/pdf/engine/text_string.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// A reference is followed once; the result is stored in `slot` when it had to be loaded.
const Object* resolve(const Object* value, Object& slot, const ObjectLoader& load) {
  // Only one level is followed, so a reference that loads to another reference comes back as that
  // reference object. The returned pointer may point into slot, so slot must outlive every use of
  // it.
  if (value == nullptr || !value->is_ref())
    return value;
  Outcome<Object> loaded = load(value->ref());
  if (!loaded.ok())
    return nullptr;
  slot = std::move(*loaded);
  return &slot;
}

std::optional<std::string> uri_of(const Object* value, const ObjectLoader& load) {
  Object slot;
  value = resolve(value, slot, load);
  if (value == nullptr || !value->is_string())
    return std::nullopt;
  return decode_text_string(value->text());
}

Annotation read_one(const Object& dict, std::optional<Ref> ref, const ObjectLoader& load) {
  Annotation annot;
  annot.ref = ref;
  annot.subtype = std::string(dict.get_name("Subtype"));
  Object rect_slot;
  const Object* rect = resolve(dict.get("Rect"), rect_slot, load);
  // Entries past the fourth are ignored, and the loop stops at the first non-number: [0 0 100 /x]
  // leaves rect unset.
  if (rect != nullptr && rect->is_array() && rect->size() >= 4) {
    std::array<double, 4> numbers{};
    bool all_numbers = true;
    for (std::size_t idx = 0; idx < 4 && all_numbers; ++idx) {
      const std::optional<double> value = rect->items()[idx].as_number();
      all_numbers = value.has_value();
      if (value)
        numbers[idx] = *value;
    }
    if (all_numbers)
      annot.rect = numbers;
  }
  Object action_slot;
  if (const Object* action = resolve(dict.get("A"), action_slot, load);
      action != nullptr && action->has_dict()) {
    annot.action_type = std::string(action->get_name("S"));
    annot.action_uri = uri_of(action->get("URI"), load);
  }
  annot.own_uri = uri_of(dict.get("URI"), load);
  // Read only when direct: a /StructParent given as a reference is not loaded and stays unset.
  if (const Object* parent = dict.get("StructParent"); parent != nullptr && parent->is_int()) {
    annot.struct_parent = parent->as_int();
  }
  return annot;
}

}  // namespace

std::vector<Annotation> read_annotations(const Object& page, const ObjectLoader& load) {
  std::vector<Annotation> annotations;
  Object annots_slot;
  const Object* annots = resolve(page.get("Annots"), annots_slot, load);
  if (annots == nullptr || !annots->is_array())
    return annotations;
  for (const Object& entry : annots->items()) {
    if (entry.has_dict()) {
      annotations.push_back(read_one(entry, std::nullopt, load));
      continue;
    }
    if (!entry.is_ref())
      continue;
    Outcome<Object> loaded = load(entry.ref());
    if (loaded.ok() && loaded->has_dict())
      annotations.push_back(read_one(*loaded, entry.ref(), load));
  }
  return annotations;
}

}  // namespace kivo::formats::pdf::engine
