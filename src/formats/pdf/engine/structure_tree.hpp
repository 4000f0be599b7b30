#pragma once
// The logical structure tree (/StructTreeRoot) read into plain records. The walk is bounded: an
// element reached twice (a cycle or a shared element) or nested deeper than kMaxStructureDepth is
// skipped with a warning, so the result is always a finite tree.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/engine/page_tree.hpp"

namespace kivo::formats::pdf::engine {

inline constexpr int kMaxStructureDepth = 128;

struct StructChild {
  enum class Kind : std::uint8_t { Element, MarkedContent, ObjectRef };
  Kind kind = Kind::Element;
  std::uint32_t element = 0;        // Element: index into StructTree::elements
  std::uint32_t mcid = 0;           // MarkedContent: the MCID
  std::optional<std::size_t> page;  // MarkedContent / ObjectRef: own /Pg, else the element's page
  std::optional<Ref> stream;        // MarkedContent in another content stream (/Stm)
  std::optional<Ref> object;        // ObjectRef: /Obj (an annotation, an XObject, ...)
};

struct StructAttribute {
  std::string name;
  Object value;  // as stored; strings are raw bytes (decode with decode_text_string)
};

struct StructElement {
  std::optional<Ref> ref;                  // none for an element written inline in its parent
  std::string type;                        // /S after /RoleMap resolution
  std::optional<std::string> source_type;  // the /S as written, when the role map changed it
  std::optional<std::size_t> page;         // own /Pg, else the nearest ancestor's
  bool page_is_own = false;                // `page` came from the element's own /Pg
  std::optional<std::string> alt;          // /Alt, /ActualText, /E, /Lang, /T, /ID decoded to UTF-8
  std::optional<std::string> actual_text;
  std::optional<std::string> expansion;
  std::optional<std::string> lang;
  std::optional<std::string> title;
  std::vector<StructAttribute>
      attributes;  // entries of its /A dictionaries; the first owner of a name wins
  std::vector<StructChild> children;    // /K in order
  std::optional<std::uint32_t> parent;  // index of the parent element; none at the top
};

struct StructTree {
  std::vector<StructElement> elements;  // depth-first preorder
  std::vector<std::uint32_t> roots;     // the top-level elements (kids of /StructTreeRoot)
  std::vector<std::string> warnings;

  const StructAttribute* attribute(const StructElement& element, std::string_view name) const;
};

// Maps a page object to its 0-based page index.
using PageLookup = std::function<std::optional<std::size_t>(Ref)>;

// The tree under catalog /StructTreeRoot; nullopt when the catalog has none. Fails only when
// /StructTreeRoot is a reference that cannot be loaded.
Outcome<std::optional<StructTree>> load_structure_tree(const Object& catalog,
                                                       const ObjectLoader& load,
                                                       const PageLookup& page_of);

}  // namespace kivo::formats::pdf::engine
