/*
 * Tests place_pictures on packages with small, exactly sized pictures. It checks which image
 * primitives are removed under the archive's entry and archive limits and under the picture
 * budget, the warnings written, the bytes inflated, and what the returned images hold with and
 * without image bytes. The fixture charges the text to the archive before each call. The
 * damaged-entry test runs both modes, each on its own freshly opened archive.
 */
#include "formats/docx/decode/pictures.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/docx/package_test_support.hpp"

namespace kivo::formats::docx::decode {
namespace {

using testing::texts;

// Eight bytes long, so each picture below is 8 bytes plus its filler: 8 + 2992 = 3000, 8 + 3992 =
// 4000, 8 + 5 = 13.
const std::string kPng = "\x89PNG\r\n\x1a\n";

// Stored uncompressed, so the payload lies as written in the archive bytes, where the
// damaged-entry test finds and alters it.
zip::ZipEntrySpec stored(std::string name, std::string data) {
  zip::ZipEntrySpec entry(std::move(name), std::move(data));
  entry.deflate = false;
  return entry;
}

// The alt text carries the order, so a returned image can be matched to its primitive.
model::Primitive image_primitive(uint64_t order, uint32_t page = 0) {
  model::Primitive primitive;
  model::PrimitiveKind::Image image;
  image.format = model::ImageFormat::Png;
  image.alt_text = "picture " + std::to_string(order);
  primitive.kind = std::move(image);
  primitive.emission_order = order;
  primitive.page = page;
  return primitive;
}

// Not an image, so place_pictures passes over it and it stays in the primitives.
model::Primitive text_primitive(uint64_t order) {
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind::Text{"words"};
  primitive.emission_order = order;
  return primitive;
}

// Four pictures of 3,000 bytes and a small one under a budget of 8,000 bytes (3,500 an entry), with
// the text already read through the archive: the first two fit, the third would pass what is left
// and is left out, the small one still fits; a picture shown twice is inflated once.
class PlacePictures : public ::testing::Test {
 protected:
  PlacePictures()
      : package_({zip::ZipEntrySpec("word/document.xml", std::string(1000, ' ')),
                  zip::ZipEntrySpec("word/media/a.png", kPng + std::string(2992, 'a')),
                  zip::ZipEntrySpec("word/media/b.png", kPng + std::string(2992, 'b')),
                  zip::ZipEntrySpec("word/media/c.png", kPng + std::string(2992, 'c')),
                  zip::ZipEntrySpec("word/media/big.png", kPng + std::string(3992, 'd')),
                  zip::ZipEntrySpec("word/media/small.png", kPng + "small")},
                 zip::ZipLimits{.max_entry_bytes = 3500, .max_archive_bytes = 8000}) {
    // With 1,000 of the 8,000 bytes spent, the first picture may inflate min(7000, 3500) = 3500
    // bytes.
    EXPECT_TRUE(package_.archive().read("word/document.xml").ok());  // the text: 1,000 bytes
    // a.png is shown by orders 1 and 5, and order 4 has no source.
    sources_ = {{1, "word/media/a.png", "rId1"}, {2, "word/media/big.png", "rId9"},
                {3, "word/media/b.png", "rId2"}, {5, "word/media/a.png", "rId1"},
                {6, "word/media/c.png", "rId3"}, {7, "word/media/small.png", "rId4"}};
    primitives_ = {
        text_primitive(0),     image_primitive(1), image_primitive(2),
        image_primitive(3),    image_primitive(4), image_primitive(5),
        image_primitive(6, 2), image_primitive(7)};  // 4: a placeholder of no picture (an OLE object)
  }

  testing::TestPackage package_;
  std::vector<types::PictureSource> sources_;
  std::vector<model::Primitive> primitives_;
  std::vector<model::Warning> warnings_;
};

std::vector<uint64_t> orders(const std::vector<model::Primitive>& primitives) {
  std::vector<uint64_t> out;
  for (const model::Primitive& primitive : primitives)
    out.push_back(primitive.emission_order);
  return out;
}

// Without the image bytes each picture kept is still inflated once, to tell a loss, but nothing
// is kept, and the pictures left out are not inflated at all.
TEST_F(PlacePictures, PicturesPastTheBudgetAreLeftOutNamedAndNoBytesAreKept) {
  const uint64_t before = package_.archive().bytes_decompressed();
  const std::vector<model::ExtractedImage> images =
      place_pictures(package_.archive(), sources_, primitives_, warnings_, false);
  // Trace: a is admitted with 3500 allowed, and big is left out because 4000 > 3500. b is
  // admitted, and order 5 reuses a at no archive cost. c then finds 8000 - 7000 = 1000 left and is
  // left out, while small's 13 bytes fit. So a, b and small are each inflated once.
  EXPECT_EQ(package_.archive().bytes_decompressed(), before + 3000 + 3000 + 13);
  // The text 0 and the placeholder 4 stay; 2 and 6 are removed.
  EXPECT_EQ(orders(primitives_), (std::vector<uint64_t>{0, 1, 3, 4, 5, 7}));
  EXPECT_EQ(texts(warnings_),
            (std::vector<std::string>{
                "[p0] MissingMedia: DOCX picture word/media/big.png (rel rId9) would inflate to "
                "4000 bytes, past the 3500 bytes left of the decompression budget for pictures; the "
                "picture is left out",
                "[p2] MissingMedia: DOCX picture word/media/c.png (rel rId3) would inflate to "
                "3000 bytes, past the 1000 bytes left of the decompression budget for pictures; the "
                "picture is left out"}));
  ASSERT_EQ(images.size(), 5u);
  for (const model::ExtractedImage& image : images)
    EXPECT_TRUE(image.data.empty());
  // The last image returned comes from the last primitive kept, order 7.
  EXPECT_EQ(images[4].alt_text, "picture 7");
}

TEST_F(PlacePictures, WithImageBytesEachPictureIsReadOnceIntoTheImagesShowingIt) {
  zip::ZipArchive& archive = package_.archive();
  const uint64_t before = archive.bytes_decompressed();
  const std::vector<model::ExtractedImage> images =
      place_pictures(archive, sources_, primitives_, warnings_, true);
  EXPECT_EQ(archive.bytes_decompressed() - before, 3000u + 3000u + 13u);
  EXPECT_EQ(orders(primitives_), (std::vector<uint64_t>{0, 1, 3, 4, 5, 7}));
  EXPECT_EQ(warnings_.size(), 2u);
  ASSERT_EQ(images.size(), 5u);
  auto text_of = [](const model::ExtractedImage& image) {
    return std::string(reinterpret_cast<const char*>(image.data.data()), image.data.size());
  };
  EXPECT_EQ(text_of(images[0]), kPng + std::string(2992, 'a'));
  EXPECT_EQ(text_of(images[1]), kPng + std::string(2992, 'b'));
  // No picture stands behind order 4, so nothing is read into it.
  EXPECT_TRUE(images[2].data.empty());  // the placeholder
  // The second showing of a.png receives its own copy of the same bytes.
  EXPECT_EQ(text_of(images[3]), kPng + std::string(2992, 'a'));
  EXPECT_EQ(text_of(images[4]), kPng + "small");
  for (const model::Primitive& primitive : primitives_) {
    if (const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>()) {
      EXPECT_TRUE(image->data.empty()) << "the bytes go to the images alone";
    }
  }
}

// Every image returned holds its picture's bytes: a picture shown again is charged again, and the
// showings past the picture budget are left out under one warning, even though the entry is
// inflated once.
TEST_F(PlacePictures, EachShowingIsChargedToThePictureBudget) {
  // With a budget of 7000, 1000 is left after a and b. So order 5's second showing of a is refused
  // even though its entry is already inflated, and c meets the same 1000.
  const std::vector<model::ExtractedImage> images =
      place_pictures(package_.archive(), sources_, primitives_, warnings_, true, 7000);
  // Beyond the first test's removals, only a.png's second showing, order 5, is lost.
  EXPECT_EQ(orders(primitives_), (std::vector<uint64_t>{0, 1, 3, 4, 7}));
  EXPECT_EQ(texts(warnings_),
            (std::vector<std::string>{
                "[p0] MissingMedia: DOCX picture word/media/big.png (rel rId9) would inflate to "
                "4000 bytes, past the 3500 bytes left of the decompression budget for pictures; the "
                "picture is left out",
                "[p0] MissingMedia: DOCX picture word/media/a.png (rel rId1) would inflate to 3000 "
                "bytes, past the 1000 bytes left of the decompression budget for pictures; the "
                "picture is left out",
                "[p2] MissingMedia: DOCX picture word/media/c.png (rel rId3) would inflate to 3000 "
                "bytes, past the 1000 bytes left of the decompression budget for pictures; the "
                "picture is left out"}));
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].data.size(), 3000u);
  EXPECT_EQ(images[1].data.size(), 3000u);
  // images[2] is the placeholder; small's 13 bytes still fit the 1000 left.
  EXPECT_EQ(images[3].data.size(), 13u);
}

TEST(PlacePicturesShownAgain, OneWarningNamesEveryShowingLeftOut) {
  testing::TestPackage package(testing::Parts{{"word/media/a.png", kPng + std::string(992, 'a')}});
  std::vector<types::PictureSource> sources;
  std::vector<model::Primitive> primitives;
  for (uint64_t order = 0; order < 5; ++order) {
    sources.push_back({order, "word/media/a.png", "rId1"});
    primitives.push_back(image_primitive(order));
  }
  std::vector<model::Warning> warnings;
  const std::vector<model::ExtractedImage> images =
      place_pictures(package.archive(), sources, primitives, warnings, true, 2500);
  ASSERT_EQ(images.size(), 2u);
  // The last kept showing gets the bytes moved into it, still the full 1000.
  EXPECT_EQ(images[1].data.size(), 1000u);
  EXPECT_EQ(texts(warnings),
            (std::vector<std::string>{
                "[p0] MissingMedia: DOCX picture word/media/a.png (rel rId1) would inflate to 1000 "
                "bytes, past the 500 bytes left of the decompression budget for pictures; the "
                "picture is left out, and so are its 2 other showings"}));
}

// A picture that cannot be read is told alike whether its bytes were asked for or not, so that the
// warnings do not hang on which query came first.
TEST(PlacePicturesDamaged, APictureThatCannotBeReadKeepsItsPlaceWithoutBytes) {
  std::vector<zip::ZipEntrySpec> entries = {stored("word/media/a.png", kPng + "damaged payload")};
  std::vector<std::byte> bytes = zip::write_zip(entries).value();
  const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Altering one payload byte leaves the recorded CRC unmatched.
  bytes[text.find("damaged")] = std::byte{'D'};  // the CRC no longer matches
  // Both modes must give the same warning, so the loss is told whether or not bytes were asked
  // for.
  for (const bool image_bytes : {true, false}) {
    SCOPED_TRACE(image_bytes);
    // Each pass opens its own archive, so the second does not start from what the first inflated.
    auto opened = zip::ZipArchive::open(bytes);
    ASSERT_TRUE(opened.ok());
    const std::vector<types::PictureSource> sources = {{0, "word/media/a.png", "rId1"}};
    std::vector<model::Primitive> primitives = {image_primitive(0, 1)};
    std::vector<model::Warning> warnings;
    const std::vector<model::ExtractedImage> images =
        place_pictures(opened.value(), sources, primitives, warnings, image_bytes);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].data.empty());
    // A failed read keeps the primitive; only the budget checks remove one.
    EXPECT_EQ(primitives.size(), 1u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(model::to_string(warnings[0]),
              "[p1] MissingMedia: DOCX picture word/media/a.png (rel rId1) could not be read: CRC "
              "error; its bytes are left out");
  }
}

}  // namespace
}  // namespace kivo::formats::docx::decode
