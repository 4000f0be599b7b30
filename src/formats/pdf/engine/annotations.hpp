#pragma once
// A page's annotations read straight from its /Annots array, in array order. Rectangles are the
// raw /Rect numbers in the page's user space (not normalised, not transformed), so a reversed
// rectangle stays reversed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/page_tree.hpp"

namespace kivo::formats::pdf::engine {

struct Annotation {
  std::optional<Ref> ref;                     // the annotation object, when /Annots refers to it
  std::string subtype;                        // /Subtype name ("Link", "Widget", ...)
  std::optional<std::array<double, 4>> rect;  // first four /Rect entries, when all four are numbers
  std::string action_type;                    // /A /S name ("URI", "GoTo", ...) or ""
  std::optional<std::string> action_uri;      // /A /URI string, decoded as a PDF text string
  std::optional<std::string> own_uri;         // the annotation's own /URI string, decoded
  std::optional<std::int64_t> struct_parent;  // /StructParent
};

// The annotations of a page object. Entries that cannot be loaded or are not dictionaries are
// skipped; a page without /Annots gives an empty list.
std::vector<Annotation> read_annotations(const Object& page, const ObjectLoader& load);

}  // namespace kivo::formats::pdf::engine
