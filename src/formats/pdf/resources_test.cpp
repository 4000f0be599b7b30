/*
 * Tests the page cache and resource lookups against fixture documents. They check inherited
 * resources page by page, and that the single-page lookup has the cache's keys and rejects the
 * first index past the end. A direct dictionary in /Kids must not shift entries between pages.
 * Named lookups must report direct and indirect entries and fail for a missing name, category or
 * dictionary.
 */
#include "formats/pdf/resources.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::resources {
namespace {

engine::Document open_fixture(const std::string& name) {
  return engine::testing::expect_open(name, "pdf_decode");
}

// The font names a resources dictionary offers.
std::vector<std::string> font_names(const engine::Object& resources) {
  const engine::Object* fonts = resources.get("Font");
  return fonts != nullptr ? fonts->keys() : std::vector<std::string>{};
}

TEST(PdfPageCache, ResourcesInheritedFromTheNearestAncestor) {
  const engine::Document document = open_fixture("inherited_resources.pdf");
  engine::Outcome<std::vector<CachedPageData>> cache = build_page_cache(document);
  ASSERT_TRUE(cache.ok()) << cache.error().message;
  ASSERT_EQ(cache->size(), 3U);
  // Page 0 has no nearer /Resources, so it takes the root's.
  EXPECT_EQ(font_names((*cache)[0].resources), std::vector<std::string>{"F1"});  // the root's
  EXPECT_EQ(font_names((*cache)[1].resources),
            std::vector<std::string>{"F2"});                 // the nearer node's, loaded
  EXPECT_NE((*cache)[2].resources.get("XObject"), nullptr);  // its own
  // Compares the key sets only, not the values under them.
  for (std::size_t page = 0; page < 3; ++page) {
    engine::Outcome<engine::Object> single = load_page_resources(document, page);
    ASSERT_TRUE(single.ok());
    EXPECT_EQ(single->keys(), (*cache)[page].resources.keys()) << page;
  }
  // The fixture has three pages, so 3 is the first index out of range.
  engine::Outcome<engine::Object> beyond = load_page_resources(document, 3);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().message, "Page 3 was not found in the PDF page tree");
}

TEST(PdfPageCache, EntriesBelongToTheirPages) {
  // /Kids [page, direct dictionary, page]: the cache has the two pages, the second of them the
  // one carrying /Annots, so no entry shifts onto another page.
  const engine::Document document = open_fixture("direct_kid.pdf");
  engine::Outcome<std::vector<CachedPageData>> cache = build_page_cache(document);
  ASSERT_TRUE(cache.ok());
  // The direct dictionary among the kids adds no entry.
  ASSERT_EQ(cache->size(), document.page_count());
  EXPECT_EQ((*cache)[0].page.get("Annots"), nullptr);
  // /Annots on entry 1 shows the third kid landed in the second entry rather than being lost or
  // misplaced.
  EXPECT_NE((*cache)[1].page.get("Annots"), nullptr);
}

TEST(PdfNamedResources, DirectAndIndirectEntries) {
  const engine::Document document = open_fixture("inherited_resources.pdf");
  engine::Outcome<engine::Object> own = load_page_resources(document, 2);
  ASSERT_TRUE(own.ok());
  // The /XObject category is itself a reference; Im1 is indirect, Im2 direct.
  std::optional<NamedResourceEntry> im1 =
      resolve_named_resource_entry(document, *own, "XObject", "Im1");
  ASSERT_TRUE(im1.has_value());
  // An indirect entry reports the reference it was loaded from.
  ASSERT_TRUE(im1->ref.has_value());
  EXPECT_EQ(im1->ref->num, 11U);
  EXPECT_EQ(im1->object.get_name("Subtype"), "Image");
  std::optional<NamedResourceEntry> im2 =
      resolve_named_resource_entry(document, *own, "XObject", "Im2");
  ASSERT_TRUE(im2.has_value());
  // A direct entry has no reference.
  EXPECT_FALSE(im2->ref.has_value());
  // A missing name, a missing category and an empty resources dictionary each give nullopt.
  EXPECT_FALSE(resolve_named_resource_entry(document, *own, "XObject", "Im3").has_value());
  EXPECT_FALSE(resolve_named_resource_entry(document, *own, "Properties", "P0").has_value());
  EXPECT_FALSE(
      resolve_named_resource_entry(document, engine::Object::dictionary({}, {}), "XObject", "Im1")
          .has_value());
}

}  // namespace
}  // namespace kivo::formats::pdf::resources
