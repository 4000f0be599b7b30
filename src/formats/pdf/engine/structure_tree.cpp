/*
 * Builds a flat structure tree from the catalog's /StructTreeRoot. load_structure_tree resolves
 * the root and its /RoleMap, then hands the root's /K to a StructWalker. The walker visits kids
 * depth first, appends each element to tree.elements, and links it from its parent's children or,
 * at the top, from roots. Marked-content ids, MCR and OBJR dictionaries become children of the
 * element above them, on a page of their own or the one they inherit. Element types go through the
 * namespace role maps and then the document role map. Unreadable or repeated elements become
 * warnings; only an unreadable root fails the load.
 */
#include "formats/pdf/engine/structure_tree.hpp"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "formats/pdf/engine/text_string.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// Role-map chains longer than this are cut (real maps are one or two steps).
constexpr int kMaxRoleSteps = 16;

// The namespaces of the standard structure types (PDF 1.7 and PDF 2.0) and of MathML.
constexpr std::string_view kStandardNamespace = "http://iso.org/pdf/ssn";
// These are compared byte for byte with the decoded /NS string of a namespace dictionary.
constexpr std::string_view kStandard2Namespace = "http://iso.org/pdf2/ssn";
constexpr std::string_view kMathNamespace = "http://www.w3.org/1998/Math/MathML";

// PDF 2.0 standard types a reader of the PDF 1.7 types takes as their nearest PDF 1.7 type, when
// the document's role map does not say.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPdf2Types = {{
    {"FENote", "Note"},
    {"Aside", "Note"},
    {"Title", "P"},
    {"DocumentFragment", "Art"},
    {"Em", "Span"},
    {"Strong", "Span"},
    {"Sub", "Span"},
}};

// A namespace dictionary as the walk needs it.
struct Namespace {
  std::string uri;
  // The entry is already loaded when it was a reference; a map that cannot be loaded is a null
  // object, which maps nothing.
  Object role_map;  // its /RoleMapNS; null when it has none
};

// The decoded text string under `key`, after following one reference. It is nullopt when the entry
// is missing, cannot be loaded or is not a string.
std::optional<std::string> text_entry(const Object& dict, std::string_view key,
                                      const ObjectLoader& load) {
  const Object* value = dict.get(key);
  Object loaded;
  if (value != nullptr && value->is_ref()) {
    Outcome<Object> resolved = load(value->ref());
    if (!resolved.ok())
      return std::nullopt;
    loaded = std::move(*resolved);
    value = &loaded;
  }
  if (value == nullptr || !value->is_string())
    return std::nullopt;
  return decode_text_string(value->text());
}

// Holds references to the loader, the page lookup and the tree, so it must not outlive them.
// seen_, namespaces_ and math_ last for the whole walk.
class StructWalker {
 public:
  StructWalker(const ObjectLoader& load, const PageLookup& page_of, StructTree& tree,
               Object role_map)
      : load_(load), page_of_(page_of), tree_(tree), role_map_(std::move(role_map)) {}

  // Visits the /K value of a node; adds children to `parent` (or roots when none).
  void visit_kids(const Object& kids, std::optional<std::uint32_t> parent,
                  std::optional<std::size_t> page, int depth) {
    // /K is either one kid or an array of kids.
    if (kids.is_array()) {
      for (const Object& kid : kids.items())
        visit_kid(kid, parent, page, depth);
    } else {
      visit_kid(kids, parent, page, depth);
    }
  }

 private:
  void visit_kid(const Object& kid, std::optional<std::uint32_t> parent,
                 std::optional<std::size_t> page, int depth) {
    if (kid.is_int()) {
      // An integer kid is an MCID in the parent's content on the inherited page. It is dropped at
      // the top level, where there is no parent, and when it lies outside 0 to 2^32 - 1.
      if (parent && kid.as_int() >= 0 && kid.as_int() <= 0xFFFFFFFFLL) {
        StructChild child;
        child.kind = StructChild::Kind::MarkedContent;
        child.mcid = static_cast<std::uint32_t>(kid.as_int());
        child.page = page;
        tree_.elements[*parent].children.push_back(child);
      }
      return;
    }
    std::optional<Ref> ref;
    Object loaded;
    const Object* node = &kid;
    // Only kids given by reference get a ref, which visit_element records in seen_. Direct
    // dictionaries are not recorded.
    if (kid.is_ref()) {
      ref = kid.ref();
      Outcome<Object> resolved = load_(kid.ref());
      if (!resolved.ok()) {
        tree_.warnings.push_back("Structure element " + to_string(kid.ref()) +
                                 " unreadable: " + resolved.error().message);
        return;
      }
      loaded = std::move(*resolved);
      node = &loaded;
    }
    // A kid that is neither an integer nor a dictionary (null, a name) is skipped without a
    // warning.
    if (!node->has_dict())
      return;
    const std::string_view type = node->get_name("Type");
    // A dictionary without /Type counts as a reference only when it has /MCID (or /Obj) and no /S.
    // With /S it is read as an element.
    if (type == "MCR" ||
        (type.empty() && node->get("MCID") != nullptr && node->get("S") == nullptr)) {
      add_reference(*node, StructChild::Kind::MarkedContent, parent, page);
    } else if (type == "OBJR" ||
               (type.empty() && node->get("Obj") != nullptr && node->get("S") == nullptr)) {
      add_reference(*node, StructChild::Kind::ObjectRef, parent, page);
    } else {
      // Only element levels add to the depth; integers and references do not.
      visit_element(*node, ref, parent, page, depth + 1);
    }
  }

  void add_reference(const Object& node, StructChild::Kind kind,
                     std::optional<std::uint32_t> parent, std::optional<std::size_t> page) {
    if (!parent)
      return;
    StructChild child;
    child.kind = kind;
    // The page comes from the reference's own /Pg, else the inherited page. SIZE_MAX marks
    // "neither" and is turned back into no page.
    child.page = own_page(node).value_or(page.value_or(SIZE_MAX));
    if (child.page == SIZE_MAX)
      child.page.reset();
    if (kind == StructChild::Kind::MarkedContent) {
      const Object* mcid = node.get("MCID");
      // A bad /MCID drops the whole reference, /Stm included.
      if (mcid == nullptr || !mcid->is_int() || mcid->as_int() < 0 || mcid->as_int() > 0xFFFFFFFFLL)
        return;
      child.mcid = static_cast<std::uint32_t>(mcid->as_int());
      // /Stm names the stream holding the marked content when it is not the page's content.
      if (const Object* stm = node.get("Stm"); stm != nullptr && stm->is_ref())
        child.stream = stm->ref();
    } else {
      const Object* obj = node.get("Obj");
      // An OBJR without an indirect /Obj adds nothing.
      if (obj == nullptr || !obj->is_ref())
        return;
      child.object = obj->ref();
    }
    tree_.elements[*parent].children.push_back(child);
  }

  std::optional<std::size_t> own_page(const Object& node) const {
    const Object* pg = node.get("Pg");
    if (pg == nullptr || !pg->is_ref())
      return std::nullopt;
    return page_of_(pg->ref());
  }

  void visit_element(const Object& node, std::optional<Ref> ref,
                     std::optional<std::uint32_t> parent, std::optional<std::size_t> page,
                     int depth) {
    // The root's kids are visited at depth 0, so the first element level is depth 1; deeper
    // subtrees are cut with a warning.
    if (depth > kMaxStructureDepth) {
      tree_.warnings.push_back("Structure tree nested deeper than " +
                               std::to_string(kMaxStructureDepth) + " levels; subtree skipped");
      return;
    }
    // Repeats are detected by object number alone, which also breaks cycles. The second visit is
    // skipped with a warning.
    if (ref && !seen_.insert(ref->num).second) {
      tree_.warnings.push_back("Structure element " + to_string(*ref) + " reached twice; skipped");
      return;
    }
    // The index is taken before the push, so it is the new element's position; math_ is pushed
    // inside read_element, keeping it aligned with elements.
    const auto index = static_cast<std::uint32_t>(tree_.elements.size());
    tree_.elements.push_back(read_element(node, ref, parent, page));
    if (parent) {
      StructChild child;
      child.kind = StructChild::Kind::Element;
      child.element = index;
      // Parents are reached by index rather than by reference, because each push_back may move the
      // elements.
      tree_.elements[*parent].children.push_back(child);
    } else {
      tree_.roots.push_back(index);
    }
    // The page is copied out because visiting the kids pushes more elements.
    const std::optional<std::size_t> element_page = tree_.elements[index].page;
    if (const Object* kids = node.get("K"); kids != nullptr)
      visit_kids(*kids, index, element_page, depth);
  }

  StructElement read_element(const Object& node, std::optional<Ref> ref,
                             std::optional<std::uint32_t> parent, std::optional<std::size_t> page) {
    StructElement element;
    element.ref = ref;
    element.parent = parent;
    const std::string written(node.get_name("S"));
    const Namespace* ns = namespace_of(node);
    // The bounds check keeps the lookup inside math_, which holds one flag per element already
    // read.
    const bool parent_math = parent && *parent < math_.size() && math_[*parent];
    const bool math = ns != nullptr && ns->uri == kMathNamespace;
    math_.push_back(math);
    // Only the outermost MathML element is renamed; nested ones keep their MathML names and skip
    // the role maps.
    if (math && !parent_math) {
      // A MathML formula: its outermost element is the formula, whole.
      element.type = "Formula";
    } else if (math) {
      element.type = written;
    } else {
      element.type = resolve_namespace_role(written, ns);
    }
    // source_type is set only when the type was renamed.
    if (element.type != written)
      element.source_type = written;
    element.page = own_page(node);
    element.page_is_own = element.page.has_value();
    // page_is_own records whether the page came from the element's own /Pg or was inherited.
    if (!element.page)
      element.page = page;
    element.alt = text_entry(node, "Alt", load_);
    element.actual_text = text_entry(node, "ActualText", load_);
    element.expansion = text_entry(node, "E", load_);
    element.lang = text_entry(node, "Lang", load_);
    element.title = text_entry(node, "T", load_);
    if (const Object* attrs = node.get("A"); attrs != nullptr)
      collect_attributes(*attrs, element.attributes);
    return element;
  }

  // /A is a dictionary, a reference to one, or an array of them with revision numbers between.
  void collect_attributes(const Object& attrs, std::vector<StructAttribute>& out) {
    if (attrs.is_array()) {
      for (const Object& item : attrs.items()) {
        // Nested arrays are not descended into. Revision numbers reach the has_dict check below
        // and are dropped there.
        if (!item.is_array())
          collect_attributes(item, out);
      }
      return;
    }
    Object loaded;
    const Object* dict = &attrs;
    if (attrs.is_ref()) {
      Outcome<Object> resolved = load_(attrs.ref());
      if (!resolved.ok())
        return;
      loaded = std::move(*resolved);
      dict = &loaded;
    }
    if (!dict->has_dict())
      return;
    for (std::size_t idx = 0; idx < dict->keys().size(); ++idx) {
      const std::string& name = dict->keys()[idx];
      // /O (the owner) is skipped. For every other name the first dictionary that gives it wins,
      // so later attribute objects cannot override earlier ones.
      if (name == "O")
        continue;
      bool known = false;
      for (const StructAttribute& attribute : out)
        known = known || attribute.name == name;
      if (!known)
        out.push_back(StructAttribute{name, dict->values()[idx]});
    }
  }

  // The element's namespace (/NS), read once per namespace object; nullptr without one.
  const Namespace* namespace_of(const Object& node) {
    const Object* entry = node.get("NS");
    if (entry == nullptr || !entry->is_ref())
      return nullptr;
    return load_namespace(entry->ref());
  }

  // Namespaces are cached by object number. The slot is created before loading, so a failed load
  // leaves an empty slot and later lookups return nullptr without loading again. unordered_map
  // keeps its nodes in place, so the returned pointers stay valid.
  const Namespace* load_namespace(Ref ref) {
    if (const auto found = namespaces_.find(ref.num); found != namespaces_.end())
      return found->second ? &*found->second : nullptr;
    std::optional<Namespace>& slot = namespaces_[ref.num];
    Outcome<Object> loaded = load_(ref);
    if (!loaded.ok() || !loaded->has_dict())
      return nullptr;
    Namespace ns;
    if (const Object* uri = loaded->get("NS"); uri != nullptr && uri->is_string())
      ns.uri = decode_text_string(uri->text());
    if (const Object* map = loaded->get("RoleMapNS"); map != nullptr) {
      ns.role_map = *map;
      if (map->is_ref()) {
        Outcome<Object> resolved = load_(map->ref());
        // A role map that cannot be loaded becomes a null object, which maps nothing.
        ns.role_map = resolved.ok() ? std::move(*resolved) : Object();
      }
    }
    slot = std::move(ns);
    return &*slot;
  }

  // Follows the namespaces' role maps (/RoleMapNS) from a type of a namespace of its own to a
  // standard type, then the document's role map (/RoleMap). A PDF 2.0 type the maps leave is taken
  // as its nearest PDF 1.7 type.
  std::string resolve_namespace_role(const std::string& written, const Namespace* ns) {
    std::string type = written;
    // The walk stops at a standard namespace or where a map has no entry. A plain name maps into
    // the document's role map and clears ns; an array [type namespace] moves to that namespace.
    // Example: "Heading" mapped to [/H1 pdf2-namespace] gives H1, and the next step stops on the
    // PDF 2.0 URI.
    for (int step = 0; step < kMaxRoleSteps && ns != nullptr; ++step) {
      if (ns->uri == kStandardNamespace || ns->uri == kStandard2Namespace)
        break;
      const Object* mapped = ns->role_map.has_dict() ? ns->role_map.get(type) : nullptr;
      if (mapped == nullptr)
        break;
      if (mapped->is_name()) {
        type = mapped->text();
        ns = nullptr;
        break;
      }
      if (!mapped->is_array() || mapped->items().size() < 2 || !mapped->items()[0].is_name())
        break;
      type = mapped->items()[0].text();
      const Object& target = mapped->items()[1];
      ns = target.is_ref() ? load_namespace(target.ref()) : nullptr;
    }
    // Only a type that ends in the PDF 2.0 namespace is translated by kPdf2Types, after the
    // document map. Example: "Title" there becomes "P".
    const bool pdf2 = ns != nullptr && ns->uri == kStandard2Namespace;
    type = resolve_role(type);
    if (pdf2) {
      for (const auto& [pdf2_type, pdf17_type] : kPdf2Types) {
        if (type == pdf2_type)
          return std::string(pdf17_type);
      }
    }
    return type;
  }

  std::string resolve_role(const std::string& written) const {
    std::string type = written;
    for (int step = 0; step < kMaxRoleSteps; ++step) {
      const std::string_view mapped = role_map_.get_name(type);
      // The walk stops when there is no mapping, when a type maps to itself, or when it returns to
      // the written type. Example: A→B, B→A read from A stops at B. Longer cycles end after
      // kMaxRoleSteps.
      if (mapped.empty() || mapped == type || mapped == written)
        break;
      type = std::string(mapped);
    }
    return type;
  }

  const ObjectLoader& load_;
  const PageLookup& page_of_;
  StructTree& tree_;
  Object role_map_;
  std::unordered_set<std::uint32_t> seen_;
  std::unordered_map<std::uint32_t, std::optional<Namespace>> namespaces_;  // by object number
  std::vector<bool> math_;  // per element: in the MathML namespace
};

}  // namespace

// Names are unique within an element, since collect_attributes keeps only the first of each, so a
// linear scan finds the one entry.
const StructAttribute* StructTree::attribute(const StructElement& element,
                                             std::string_view name) const {
  for (const StructAttribute& attribute : element.attributes) {
    if (attribute.name == name)
      return &attribute;
  }
  return nullptr;
}

// It returns an empty optional when there is no root or the root is not a dictionary, and the
// error when the root cannot be loaded. Otherwise it returns a tree, whose warnings may list
// skipped parts.
Outcome<std::optional<StructTree>> load_structure_tree(const Object& catalog,
                                                       const ObjectLoader& load,
                                                       const PageLookup& page_of) {
  const Object* root_entry = catalog.get("StructTreeRoot");
  if (root_entry == nullptr || root_entry->is_null())
    return std::optional<StructTree>();
  Object root = *root_entry;
  if (root.is_ref()) {
    Outcome<Object> loaded = load(root.ref());
    if (!loaded.ok())
      return loaded.error();
    root = std::move(*loaded);
  }
  if (!root.has_dict())
    return std::optional<StructTree>();
  Object role_map;
  if (const Object* map = root.get("RoleMap"); map != nullptr) {
    role_map = *map;
    if (map->is_ref()) {
      Outcome<Object> loaded = load(map->ref());
      // A role map that cannot be loaded becomes a null object, so types are left as written.
      role_map = loaded.ok() ? std::move(*loaded) : Object();
    }
  }
  StructTree tree;
  StructWalker walker(load, page_of, tree, std::move(role_map));
  if (const Object* kids = root.get("K"); kids != nullptr)
    walker.visit_kids(*kids, std::nullopt, std::nullopt, 0);
  return std::optional<StructTree>(std::move(tree));
}

}  // namespace kivo::formats::pdf::engine
