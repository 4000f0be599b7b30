/*
 * Walks a PDF page tree depth-first from the catalog's /Pages root, collecting the leaf pages with
 * the attributes each one inherits, plus a warning for each fault it skips. The walk keeps its
 * place in a stack of frames, one for each /Pages node that still has kids to walk. This lets
 * walk_until stop once enough leaves are known and resume on a later call, and walk_page_tree is
 * the same walk run to the end. apply lays each visited node's own attributes over its parent's,
 * and seen_ stops any object number from being visited twice. box_numbers separately turns a
 * stored box entry into four numbers.
 */
#include "formats/pdf/engine/page_tree.hpp"

#include <limits>
#include <memory>
#include <utility>

namespace kivo::formats::pdf::engine {

// Only entries that are present and not null replace the parent's. A /Rotate that is not an
// integer is ignored, so the inherited value stays. resources_owner moves together with
// /Resources, naming the node whose dictionary applies.
PageTreeWalk::Inherited PageTreeWalk::apply(const Object& node, Ref ref, const Inherited& parent) {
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

PageTreeWalk::PageTreeWalk(PageTreeWalk&&) noexcept = default;
PageTreeWalk& PageTreeWalk::operator=(PageTreeWalk&&) noexcept = default;
PageTreeWalk::~PageTreeWalk() = default;

// The root is loaded here only to check that it is a dictionary and to read /Count. It is left in
// root_ and visited by the first walk_until, so its warnings come in walk order.
Outcome<PageTreeWalk> PageTreeWalk::start(const Object& catalog, const ObjectLoader& load) {
  const Object* root = catalog.get("Pages");
  if (root == nullptr || !root->is_ref())
    return EngineError{"cannot find page tree"};
  PageTreeWalk walk;
  Outcome<Object> node = load(root->ref());
  if (!node.ok())
    return EngineError{node.error().message};
  if (!node->has_dict())
    return EngineError{"cannot find page tree"};
  if (const Object* count = node->get("Count"); count != nullptr && count->is_int())
    walk.tree_.declared_count = count->as_int();
  walk.root_ = root->ref();
  return walk;
}

// The frame has node Ref{} and depth 1, so its kids are visited at depth 2. root_ stays unset and
// declared_count stays empty, so no /Count warning is ever given.
PageTreeWalk PageTreeWalk::over_pages(const std::vector<Ref>& pages) {
  std::vector<Object> kids;
  kids.reserve(pages.size());
  for (const Ref& page : pages)
    kids.push_back(Object::reference(page));
  PageTreeWalk walk;
  walk.stack_.push_back(
      std::make_unique<Frame>(Frame{Object::array(std::move(kids)), 0, Ref{}, Inherited{}, 1}));
  return walk;
}

bool PageTreeWalk::finished() const {
  return !root_ && stack_.empty();
}

void PageTreeWalk::walk_until(std::size_t leaf_count, const ObjectLoader& load) {
  if (finished())
    return;
  if (root_) {
    const Ref root = *std::exchange(root_, std::nullopt);
    visit(root, Inherited{}, 0, load);
  }
  // visit pushes a /Pages node's frame on top, so its kids are walked before the siblings that
  // remain. The loop stops as soon as leaf_count leaves are known, possibly with exhausted frames
  // still stacked; finished() then stays false until a later call pops them.
  while (!stack_.empty() && tree_.pages.size() < leaf_count) {
    Frame& frame = *stack_.back();
    if (frame.next >= frame.kids.size()) {
      stack_.pop_back();
      continue;
    }
    const Object& kid = frame.kids.items()[frame.next++];
    if (!kid.is_ref()) {
      tree_.warnings.push_back("Page tree node " + to_string(frame.node) +
                               " has a kid that is not a reference; skipped");
      continue;
    }
    // Frames are held by pointer, so `frame` stays valid while visit() pushes the kid's own.
    visit(kid.ref(), frame.inherited, frame.depth + 1, load);
  }
  // The /Count check waits until the walk is finished, so in a stepwise walk it is the last
  // warning, just as in the whole walk. For example, /Count 3 over 2 leaves gives one warning.
  if (finished() && tree_.declared_count &&
      *tree_.declared_count != static_cast<std::int64_t>(tree_.pages.size())) {
    tree_.warnings.push_back("Page tree declares " + std::to_string(*tree_.declared_count) +
                             " pages but holds " + std::to_string(tree_.pages.size()));
  }
}

void PageTreeWalk::visit(Ref ref, const Inherited& inherited, int depth, const ObjectLoader& load) {
  // The depth check comes before the seen_ check, so a node cut for depth is not marked seen. The
  // root is at depth 0, so a node at depth 65 or deeper is skipped along with its subtree.
  if (depth > kMaxPageTreeDepth) {
    tree_.warnings.push_back("Page tree nested deeper than " + std::to_string(kMaxPageTreeDepth) +
                             " levels at " + to_string(ref) + "; subtree skipped");
    return;
  }
  // Keyed by object number alone, so a different generation does not make a node new. This catches
  // both cycles and subtrees shared by two parents.
  if (!seen_.insert(ref.num).second) {
    tree_.warnings.push_back("Page tree node " + to_string(ref) + " seen twice; skipped");
    return;
  }
  Outcome<Object> node = load(ref);
  if (!node.ok() || !node->has_dict()) {
    tree_.warnings.push_back("Page tree node " + to_string(ref) + " unreadable" +
                             (node.ok() ? std::string() : ": " + node.error().message));
    return;
  }
  Inherited mine = apply(*node, ref, inherited);
  const Object* kids = node->get("Kids");
  const std::string_view type = node->get_name("Type");
  // /Type decides when it is Pages or Page. Otherwise a node with /Kids is a /Pages node, and one
  // without /Kids is a leaf.
  const bool is_pages = type == "Pages" || (type != "Page" && kids != nullptr);
  if (!is_pages) {
    tree_.pages.push_back(PageEntry{ref, std::move(mine.resources), mine.resources_owner,
                                    std::move(mine.media_box), std::move(mine.crop_box),
                                    mine.rotate});
    return;
  }
  Object loaded;
  if (kids != nullptr && kids->is_ref()) {
    Outcome<Object> resolved = load(kids->ref());
    if (resolved.ok())
      loaded = std::move(*resolved);
  } else if (kids != nullptr) {
    loaded = *kids;
  }
  // A /Pages node with no /Kids, with an unloadable /Kids reference or with a /Kids that is not an
  // array adds no frame and gives no warning.
  if (!loaded.is_array())
    return;
  stack_.push_back(
      std::make_unique<Frame>(Frame{std::move(loaded), 0, ref, std::move(mine), depth}));
}

Outcome<PageTree> walk_page_tree(const Object& catalog, const ObjectLoader& load) {
  Outcome<PageTreeWalk> walk = PageTreeWalk::start(catalog, load);
  if (!walk.ok())
    return walk.error();
  walk->walk_until(std::numeric_limits<std::size_t>::max(), load);
  return walk->take_tree();
}

// One level of reference is followed. Entries past the fourth are ignored, and any of the first
// four that is not a number gives nullopt.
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
