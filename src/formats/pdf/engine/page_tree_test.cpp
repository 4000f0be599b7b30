// Page-tree walk and annotation reading over an in-memory object table (no PDF file needed).
#include "formats/pdf/engine/page_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "formats/pdf/engine/annotations.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// Builds a dictionary that keeps the pairs in their given order; keys are copied and values are
// moved out of `entries`.
Object dict(std::vector<std::pair<std::string, Object>> entries) {
  std::vector<std::string> keys;
  std::vector<Object> values;
  for (auto& [key, value] : entries) {
    keys.push_back(key);
    values.push_back(std::move(value));
  }
  return Object::dictionary(std::move(keys), std::move(values));
}

// A reference with generation 0; Table looks objects up by number alone.
Object ref(std::uint32_t num) {
  return Object::reference(Ref{num, 0});
}

Object numbers(std::vector<double> values) {
  std::vector<Object> items;
  for (double value : values)
    items.push_back(Object::real(value));
  return Object::array(std::move(items));
}

// An object table that acts as a document. The loader finds objects by number, ignoring
// generation, and fails with an error for any number not in the map. The lambda captures `this`,
// so the table must outlive every loader taken from it.
struct Table {
  std::map<std::uint32_t, Object> objects;
  ObjectLoader loader() const {
    return [this](Ref r) -> Outcome<Object> {
      const auto found = objects.find(r.num);
      if (found == objects.end())
        return EngineError{"object " + to_string(r) + " not found"};
      return found->second;
    };
  }
};

TEST(PdfEnginePageTree, InheritsAndOrdersPages) {
  Table table;
  // Root 2 passes /MediaBox, /Resources (a reference to object 9, which is never loaded) and
  // /Rotate 90 to everything below it. Its /Count 3 is one more than the two leaves the walk
  // finds.
  table.objects[2] = dict({{"Type", Object::name("Pages")},
                           {"Kids", Object::array({ref(3), ref(4)})},
                           {"Count", Object::integer(3)},
                           {"MediaBox", numbers({0, 0, 100, 200})},
                           {"Resources", ref(9)},
                           {"Rotate", Object::integer(90)}});
  table.objects[3] = dict({{"Type", Object::name("Page")}});
  table.objects[4] = dict({{"Type", Object::name("Pages")},
                           {"Kids", Object::array({ref(5), ref(6)})},
                           {"MediaBox", numbers({0, 0, 300, 400})}});
  // An empty dictionary is not null, so page 5 owns its resources and resources_owner is 5, while
  // its /MediaBox still comes from node 4.
  table.objects[5] = dict({{"Type", Object::name("Page")}, {"Resources", dict({})}});
  // Having /Kids and no /Type makes this a /Pages node, so it adds a frame with no kids and no
  // leaf.
  table.objects[6] =
      dict({{"Kids", Object::array({})}});  // an empty intermediate node without /Type
  const Object catalog = dict({{"Pages", ref(2)}});
  Outcome<PageTree> tree = walk_page_tree(catalog, table.loader());
  ASSERT_TRUE(tree.ok()) << tree.error().message;
  ASSERT_EQ(tree->pages.size(), 2U);
  EXPECT_EQ(tree->pages[0].ref.num, 3U);
  EXPECT_EQ(tree->pages[0].resources_owner, (Ref{2, 0}));
  // Resources are kept as stored, so the reference to object 9 stays unresolved.
  EXPECT_TRUE(tree->pages[0].resources.is_ref());
  EXPECT_EQ(tree->pages[0].rotate, 90);
  // Page 3 has no box of its own, so it takes node 2's box, which box_numbers reads from the
  // stored entry.
  EXPECT_EQ(box_numbers(tree->pages[0].media_box, table.loader()),
            (std::array<double, 4>{0, 0, 100, 200}));
  EXPECT_EQ(tree->pages[1].resources_owner, (Ref{5, 0}));
  EXPECT_EQ(box_numbers(tree->pages[1].media_box, table.loader()),
            (std::array<double, 4>{0, 0, 300, 400}));
  EXPECT_EQ(tree->declared_count, 3);
  EXPECT_EQ(tree->warnings.size(), 1U);  // /Count 3 against 2 pages
}

TEST(PdfEnginePageTree, BoundsAndFailures) {
  // A chain of 100 nested /Pages nodes: the walk stops at the depth cap with a warning.
  Table deep;
  // Node num sits at depth num - 2, so node 67 (depth 65) is the first past kMaxPageTreeDepth and
  // is cut with its subtree. Page 102 is never reached, hence no pages and one warning.
  for (std::uint32_t num = 2; num < 102; ++num) {
    deep.objects[num] =
        dict({{"Type", Object::name("Pages")}, {"Kids", Object::array({ref(num + 1)})}});
  }
  deep.objects[102] = dict({{"Type", Object::name("Page")}});
  Outcome<PageTree> tree = walk_page_tree(dict({{"Pages", ref(2)}}), deep.loader());
  ASSERT_TRUE(tree.ok());
  EXPECT_TRUE(tree->pages.empty());
  EXPECT_FALSE(tree->warnings.empty());

  Table broken;
  broken.objects[2] =
      dict({{"Type", Object::name("Pages")}, {"Kids", Object::array({ref(3), ref(77), dict({})})}});
  broken.objects[3] = dict({{"Type", Object::name("Page")}});
  tree = walk_page_tree(dict({{"Pages", ref(2)}}), broken.loader());
  ASSERT_TRUE(tree.ok());
  EXPECT_EQ(tree->pages.size(), 1U);
  EXPECT_EQ(tree->warnings.size(), 2U);  // unloadable kid, kid that is not a reference

  // A catalog without /Pages and a /Pages reference that the loader cannot find are the two cases
  // that make the walk fail.
  EXPECT_FALSE(walk_page_tree(dict({}), broken.loader()).ok());
  EXPECT_FALSE(walk_page_tree(dict({{"Pages", ref(50)}}), broken.loader()).ok());
  // A name among the first four entries makes the box unreadable, even though there are four
  // entries.
  EXPECT_FALSE(box_numbers(Object::array({Object::integer(1), Object::name("x"), Object::integer(2),
                                          Object::integer(3)}),
                           broken.loader())
                   .has_value());
}

// A walk taken one leaf at a time finds, at every step, a prefix of what the whole walk finds
// (leaves and warnings in the same order), and all of it at the end: on a sound tree, a tree with
// a cycle, a shared kid, an unloadable kid, a kid that is not a reference, a node nested too deep
// and a /Count that disagrees.
TEST(PdfEnginePageTree, StepwiseWalkIsTheWholeWalk) {
  Table sound;
  // /Kids goes through a reference to array object 20, which visit loads. The four leaves match
  // /Count 4, so the sound tree gives no warning.
  sound.objects[2] =
      dict({{"Type", Object::name("Pages")}, {"Kids", ref(20)}, {"Count", Object::integer(4)}});
  sound.objects[20] = Object::array({ref(3), ref(4)});
  sound.objects[3] =
      dict({{"Type", Object::name("Pages")}, {"Kids", Object::array({ref(5), ref(6)})}});
  sound.objects[4] =
      dict({{"Type", Object::name("Pages")}, {"Kids", Object::array({ref(7), ref(8)})}});
  for (std::uint32_t num = 5; num <= 8; ++num)
    sound.objects[num] = dict({{"Type", Object::name("Page")}});

  Table broken;
  broken.objects[2] = dict({{"Type", Object::name("Pages")},
                            {"Kids", Object::array({ref(3), ref(4), ref(77), dict({}), ref(3)})},
                            {"Count", Object::integer(9)}});
  broken.objects[3] = dict({{"Type", Object::name("Page")}});
  // Node 4 lists root 2 again, a cycle that seen_ catches; root 2 also lists page 3 twice.
  broken.objects[4] =
      dict({{"Type", Object::name("Pages")}, {"Kids", Object::array({ref(5), ref(2), ref(6)})}});
  broken.objects[5] = dict({{"Type", Object::name("Page")}});
  // Node 6 has no /Type but has /Kids, so it is a /Pages node at depth 2. That puts chain node num
  // at depth num - 97, so node 162 and leaf 1061 fall at depth 65 and are cut. Leaves 1060 down to
  // 1000 are found, deepest first.
  broken.objects[6] = dict({{"Kids", Object::array({ref(100)})}});
  for (std::uint32_t num = 100; num < 170; ++num) {
    broken.objects[num] = dict(
        {{"Type", Object::name("Pages")}, {"Kids", Object::array({ref(num + 1), ref(900 + num)})}});
    broken.objects[900 + num] = dict({{"Type", Object::name("Page")}});
  }

  for (const Table* table : {&sound, &broken}) {
    const Object catalog = dict({{"Pages", ref(2)}});
    Outcome<PageTree> whole = walk_page_tree(catalog, table->loader());
    ASSERT_TRUE(whole.ok());
    ASSERT_GE(whole->pages.size(), 4U);
    Outcome<PageTreeWalk> walk = PageTreeWalk::start(catalog, table->loader());
    ASSERT_TRUE(walk.ok());
    // /Count is read by start itself, before any leaf is walked.
    EXPECT_EQ(walk->tree().declared_count, whole->declared_count);
    // wanted grows by one on each call. While the walk is not finished, each call stops with
    // exactly wanted leaves, because one visit adds at most one leaf.
    for (std::size_t wanted = 1; !walk->finished(); ++wanted) {
      walk->walk_until(wanted, table->loader());
      const PageTree& part = walk->tree();
      ASSERT_LE(part.pages.size(), whole->pages.size());
      if (!walk->finished()) {
        EXPECT_EQ(part.pages.size(), wanted);
      }
      for (std::size_t idx = 0; idx < part.pages.size(); ++idx)
        EXPECT_EQ(part.pages[idx].ref, whole->pages[idx].ref) << "leaf " << idx;
      ASSERT_LE(part.warnings.size(), whole->warnings.size());
      // The warnings must be a prefix too; the /Count warning, given only when the walk finishes,
      // cannot appear early.
      EXPECT_TRUE(std::equal(part.warnings.begin(), part.warnings.end(), whole->warnings.begin()));
    }
    EXPECT_EQ(walk->tree().pages.size(), whole->pages.size());
    EXPECT_EQ(walk->tree().warnings, whole->warnings);
  }
  // The broken tree warns about each of its faults, the /Count claim last.
  Outcome<PageTree> whole = walk_page_tree(dict({{"Pages", ref(2)}}), broken.loader());
  ASSERT_TRUE(whole.ok());
  // The seven warnings are: root 2 seen again through node 4, node 162 too deep, leaf 1061 too
  // deep, 77 unloadable, the direct dict, page 3 seen twice, and /Count 9 against the 63 leaves
  // found (3, 5 and 1000 to 1060).
  EXPECT_EQ(whole->warnings.size(), 7U);  // the chain too deep cuts one node and one leaf
  EXPECT_EQ(whole->warnings.back(),
            "Page tree declares 9 pages but holds " + std::to_string(whole->pages.size()));
}

TEST(PdfEngineAnnotations, ReadsLinkFacts) {
  Table table;
  // /Rect holds five entries, one of them real; the fifth entry, 99, is expected to be left out.
  table.objects[10] =
      dict({{"Subtype", Object::name("Link")},
            {"Rect", Object::array({Object::integer(10), Object::real(20.5), Object::integer(5),
                                    Object::integer(40), Object::integer(99)})},
            {"A", ref(11)},
            {"StructParent", Object::integer(7)}});
  // The link's action is reached through reference 11.
  table.objects[11] =
      dict({{"S", Object::name("URI")}, {"URI", Object::string("https://a.example/")}});
  // A link with a /Rect of only two numbers and its own /URI entry instead of an /A action.
  const Object own_uri = dict({{"Subtype", Object::name("Link")},
                               {"Rect", Object::array({Object::integer(1), Object::integer(2)})},
                               {"URI", Object::string(std::string("\xFE\xFF\x00h\x00t", 6))}});
  // /Annots mixes a reference, a direct dictionary, a reference with no object and an integer.
  // Only the first two are expected back, in that order.
  const Object page =
      dict({{"Annots", Object::array({ref(10), own_uri, ref(12), Object::integer(3)})}});
  const std::vector<Annotation> annots = read_annotations(page, table.loader());
  ASSERT_EQ(annots.size(), 2U);  // the unloadable 12 0 R and the integer are skipped
  EXPECT_EQ(annots[0].ref, (Ref{10, 0}));
  EXPECT_EQ(annots[0].action_type, "URI");
  EXPECT_EQ(annots[0].action_uri, "https://a.example/");
  EXPECT_EQ(annots[0].rect, (std::array<double, 4>{10, 20.5, 5, 40}));  // as stored, even reversed
  EXPECT_EQ(annots[0].struct_parent, 7);
  EXPECT_FALSE(annots[1].rect.has_value());  // fewer than four numbers
  EXPECT_FALSE(annots[1].action_uri.has_value());
  EXPECT_EQ(annots[1].own_uri, "ht");
  // A page with no /Annots is expected to give no annotations.
  EXPECT_TRUE(read_annotations(dict({}), table.loader()).empty());
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
