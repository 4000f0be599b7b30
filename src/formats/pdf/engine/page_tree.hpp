#pragma once
// The page tree walked once: the leaf pages in document order with their inherited attributes.
// The walk follows what the file contains, not its /Count claims, and is bounded: a node seen
// twice (a cycle or a shared subtree) or nested deeper than kMaxPageTreeDepth is skipped with a
// warning.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"

namespace kivo::formats::pdf::engine {

inline constexpr int kMaxPageTreeDepth = 64;

// One leaf page and the attributes it inherits through /Parent chains.
struct PageEntry {
  Ref ref;  // the page object
  Object
      resources;  // own /Resources, else the nearest ancestor's; Null if none (may be a Reference)
  std::optional<Ref> resources_owner;  // the node whose /Resources entry applies
  Object media_box;         // effective /MediaBox as stored (may be a Reference); Null if none
  Object crop_box;          // effective /CropBox as stored; Null if none
  std::int64_t rotate = 0;  // effective /Rotate as stored (not normalised)
};

// Loads an indirect object (the document's object loader).
using ObjectLoader = std::function<Outcome<Object>(Ref)>;

struct PageTree {
  std::vector<PageEntry> pages;
  std::optional<std::int64_t> declared_count;  // the root node's /Count
  std::vector<std::string> warnings;
};

// Walks the tree under catalog /Pages. Fails only when the catalog has no loadable /Pages root.
Outcome<PageTree> walk_page_tree(const Object& catalog, const ObjectLoader& load);

// The same walk taken in steps: each call goes on until it knows a number of leaves, so the first
// pages of a large document are found without loading every page object. The leaves found and the
// warnings given so far are those of walk_page_tree up to that point, in the same order; once
// finished, tree() is exactly what walk_page_tree returns.
class PageTreeWalk {
 public:
  // Loads the catalog's /Pages root; fails as walk_page_tree does.
  static Outcome<PageTreeWalk> start(const Object& catalog, const ObjectLoader& load);
  // A walk over page objects found outside any tree (the tree itself lost), as if they were the
  // kids of one root in this order; nothing is inherited.
  static PageTreeWalk over_pages(const std::vector<Ref>& pages);

  PageTreeWalk() = default;
  PageTreeWalk(PageTreeWalk&&) noexcept;
  PageTreeWalk& operator=(PageTreeWalk&&) noexcept;
  ~PageTreeWalk();

  // Walks on until at least `leaf_count` leaves are known or the tree is exhausted.
  void walk_until(std::size_t leaf_count, const ObjectLoader& load);
  // The whole tree has been walked (also for a walk that never started).
  bool finished() const;
  const PageTree& tree() const { return tree_; }
  PageTree take_tree() { return std::move(tree_); }

 private:
  // What a node passes down to its kids.
  struct Inherited {
    Object resources;
    std::optional<Ref> resources_owner;
    Object media_box;
    Object crop_box;
    std::int64_t rotate = 0;
  };
  // A /Pages node whose kids are being walked: the walk goes on with kid `next`.
  struct Frame {
    Object kids;  // the node's /Kids array (loaded when it is a reference)
    std::size_t next = 0;
    Ref node;
    Inherited inherited;
    int depth = 0;
  };
  static Inherited apply(const Object& node, Ref ref, const Inherited& parent);
  void visit(Ref ref, const Inherited& inherited, int depth, const ObjectLoader& load);

  PageTree tree_;
  std::optional<Ref> root_;                    // set until the root node is visited
  std::vector<std::unique_ptr<Frame>> stack_;  // the /Pages nodes whose kids are being walked
  std::unordered_set<std::uint32_t> seen_;
};

// The four numbers of a box entry (direct array, or through a reference) as stored, or nullopt
// when it is missing, unloadable or not at least four numbers.
std::optional<std::array<double, 4>> box_numbers(const Object& box, const ObjectLoader& load);

}  // namespace kivo::formats::pdf::engine
