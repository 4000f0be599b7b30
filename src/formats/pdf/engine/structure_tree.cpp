#include "formats/pdf/engine/structure_tree.hpp"

#include <unordered_set>

#include "formats/pdf/engine/text_string.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// Role-map chains longer than this are cut (real maps are one or two steps).
constexpr int kMaxRoleSteps = 16;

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

class StructWalker {
 public:
  StructWalker(const ObjectLoader& load, const PageLookup& page_of, StructTree& tree,
               Object role_map)
      : load_(load), page_of_(page_of), tree_(tree), role_map_(std::move(role_map)) {}

  // Visits the /K value of a node; adds children to `parent` (or roots when none).
  void visit_kids(const Object& kids, std::optional<std::uint32_t> parent,
                  std::optional<std::size_t> page, int depth) {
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
    if (!node->has_dict())
      return;
    const std::string_view type = node->get_name("Type");
    if (type == "MCR" ||
        (type.empty() && node->get("MCID") != nullptr && node->get("S") == nullptr)) {
      add_reference(*node, StructChild::Kind::MarkedContent, parent, page);
    } else if (type == "OBJR" ||
               (type.empty() && node->get("Obj") != nullptr && node->get("S") == nullptr)) {
      add_reference(*node, StructChild::Kind::ObjectRef, parent, page);
    } else {
      visit_element(*node, ref, parent, page, depth + 1);
    }
  }

  void add_reference(const Object& node, StructChild::Kind kind,
                     std::optional<std::uint32_t> parent, std::optional<std::size_t> page) {
    if (!parent)
      return;
    StructChild child;
    child.kind = kind;
    child.page = own_page(node).value_or(page.value_or(SIZE_MAX));
    if (child.page == SIZE_MAX)
      child.page.reset();
    if (kind == StructChild::Kind::MarkedContent) {
      const Object* mcid = node.get("MCID");
      if (mcid == nullptr || !mcid->is_int() || mcid->as_int() < 0 || mcid->as_int() > 0xFFFFFFFFLL)
        return;
      child.mcid = static_cast<std::uint32_t>(mcid->as_int());
      if (const Object* stm = node.get("Stm"); stm != nullptr && stm->is_ref())
        child.stream = stm->ref();
    } else {
      const Object* obj = node.get("Obj");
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
    if (depth > kMaxStructureDepth) {
      tree_.warnings.push_back("Structure tree nested deeper than " +
                               std::to_string(kMaxStructureDepth) + " levels; subtree skipped");
      return;
    }
    if (ref && !seen_.insert(ref->num).second) {
      tree_.warnings.push_back("Structure element " + to_string(*ref) + " reached twice; skipped");
      return;
    }
    const auto index = static_cast<std::uint32_t>(tree_.elements.size());
    tree_.elements.push_back(read_element(node, ref, parent, page));
    if (parent) {
      StructChild child;
      child.kind = StructChild::Kind::Element;
      child.element = index;
      tree_.elements[*parent].children.push_back(child);
    } else {
      tree_.roots.push_back(index);
    }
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
    element.type = resolve_role(written);
    if (element.type != written)
      element.source_type = written;
    element.page = own_page(node);
    element.page_is_own = element.page.has_value();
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
      if (name == "O")
        continue;
      bool known = false;
      for (const StructAttribute& attribute : out)
        known = known || attribute.name == name;
      if (!known)
        out.push_back(StructAttribute{name, dict->values()[idx]});
    }
  }

  std::string resolve_role(const std::string& written) const {
    std::string type = written;
    for (int step = 0; step < kMaxRoleSteps; ++step) {
      const std::string_view mapped = role_map_.get_name(type);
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
};

}  // namespace

const StructAttribute* StructTree::attribute(const StructElement& element,
                                             std::string_view name) const {
  for (const StructAttribute& attribute : element.attributes) {
    if (attribute.name == name)
      return &attribute;
  }
  return nullptr;
}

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
