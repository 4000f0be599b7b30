#include "formats/pdf/engine/page_tree.hpp"

#include <unordered_set>

namespace kivo::formats::pdf::engine {
namespace {

struct Inherited {
  Object resources;
  std::optional<Ref> resources_owner;
  Object media_box;
  Object crop_box;
  std::int64_t rotate = 0;
};

class Walker {
 public:
  Walker(const ObjectLoader& load, PageTree& tree) : load_(load), tree_(tree) {}

  void visit(Ref ref, const Inherited& inherited, int depth) {
    if (depth > kMaxPageTreeDepth) {
      tree_.warnings.push_back("Page tree nested deeper than " + std::to_string(kMaxPageTreeDepth) +
                               " levels at " + to_string(ref) + "; subtree skipped");
      return;
    }
    if (!seen_.insert(ref.num).second) {
      tree_.warnings.push_back("Page tree node " + to_string(ref) + " seen twice; skipped");
      return;
    }
    Outcome<Object> node = load_(ref);
    if (!node.ok() || !node->has_dict()) {
      tree_.warnings.push_back("Page tree node " + to_string(ref) + " unreadable" +
                               (node.ok() ? std::string() : ": " + node.error().message));
      return;
    }
    Inherited mine = apply(*node, ref, inherited);
    const Object* kids = node->get("Kids");
    const std::string_view type = node->get_name("Type");
    const bool is_pages = type == "Pages" || (type != "Page" && kids != nullptr);
    if (!is_pages) {
      tree_.pages.push_back(PageEntry{ref, std::move(mine.resources), mine.resources_owner,
                                      std::move(mine.media_box), std::move(mine.crop_box),
                                      mine.rotate});
      return;
    }
    visit_kids(kids, ref, mine, depth);
  }

 private:
  void visit_kids(const Object* kids, Ref parent, const Inherited& inherited, int depth) {
    Object loaded;
    if (kids != nullptr && kids->is_ref()) {
      Outcome<Object> resolved = load_(kids->ref());
      if (resolved.ok())
        loaded = std::move(*resolved);
      kids = &loaded;
    }
    if (kids == nullptr || !kids->is_array())
      return;
    for (const Object& kid : kids->items()) {
      if (!kid.is_ref()) {
        tree_.warnings.push_back("Page tree node " + to_string(parent) +
                                 " has a kid that is not a reference; skipped");
        continue;
      }
      visit(kid.ref(), inherited, depth + 1);
    }
  }

  static Inherited apply(const Object& node, Ref ref, const Inherited& parent) {
    Inherited mine = parent;
    if (const Object* res = node.get("Resources"); res != nullptr && !res->is_null()) {
      mine.resources = *res;
      mine.resources_owner = ref;
    }
    if (const Object* box = node.get("MediaBox"); box != nullptr && !box->is_null())
      mine.media_box = *box;
    if (const Object* box = node.get("CropBox"); box != nullptr && !box->is_null())
      mine.crop_box = *box;
    if (const Object* rotate = node.get("Rotate"); rotate != nullptr && rotate->is_int())
      mine.rotate = rotate->as_int();
    return mine;
  }

  const ObjectLoader& load_;
  PageTree& tree_;
  std::unordered_set<std::uint32_t> seen_;
};

}  // namespace

Outcome<PageTree> walk_page_tree(const Object& catalog, const ObjectLoader& load) {
  const Object* root = catalog.get("Pages");
  if (root == nullptr || !root->is_ref())
    return EngineError{"cannot find page tree"};
  PageTree tree;
  {
    Outcome<Object> node = load(root->ref());
    if (!node.ok())
      return EngineError{node.error().message};
    if (!node->has_dict())
      return EngineError{"cannot find page tree"};
    if (const Object* count = node->get("Count"); count != nullptr && count->is_int())
      tree.declared_count = count->as_int();
  }
  Walker walker(load, tree);
  walker.visit(root->ref(), Inherited{}, 0);
  if (tree.declared_count && *tree.declared_count != static_cast<std::int64_t>(tree.pages.size())) {
    tree.warnings.push_back("Page tree declares " + std::to_string(*tree.declared_count) +
                            " pages but holds " + std::to_string(tree.pages.size()));
  }
  return tree;
}

std::optional<std::array<double, 4>> box_numbers(const Object& box, const ObjectLoader& load) {
  Object loaded;
  const Object* array = &box;
  if (box.is_ref()) {
    Outcome<Object> resolved = load(box.ref());
    if (!resolved.ok())
      return std::nullopt;
    loaded = std::move(*resolved);
    array = &loaded;
  }
  if (!array->is_array() || array->size() < 4)
    return std::nullopt;
  std::array<double, 4> numbers{};
  for (std::size_t idx = 0; idx < 4; ++idx) {
    const std::optional<double> value = array->items()[idx].as_number();
    if (!value)
      return std::nullopt;
    numbers[idx] = *value;
  }
  return numbers;
}

}  // namespace kivo::formats::pdf::engine
