/*
 * Tests convert_images on hand-made image records and appearance lists, and
 * scan_page_image_appearances on a built one-page PDF. `images` gives each record a one-byte
 * payload equal to its index, so tests can tell which images were kept. `drawn` and `artifact`
 * build the two kinds of appearance. `page_with_alt_texts` supplies one unique alternate text and
 * one ambiguous one.
 */
#include "formats/pdf/artifact_image.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/test_pdf.hpp"

namespace kivo::formats::pdf::artifact_image {
namespace {

using kivo::model::Warning;
using marked_content::ArtifactKind;

// The payload byte equals the index, and boxes are spaced 10 apart in x.
std::vector<engine::ImageRecord> images(std::size_t count) {
  std::vector<engine::ImageRecord> out(count);
  for (std::size_t idx = 0; idx < count; ++idx) {
    out[idx].bytes = {static_cast<std::byte>(idx)};
    out[idx].box = engine::Box{10.0 * static_cast<double>(idx), 0, 5, 5};
  }
  return out;
}

ImageAppearance drawn(std::optional<std::uint32_t> mcid) {
  return ImageAppearance{mcid, false, ArtifactKind::Unspecified};
}
ImageAppearance artifact(ArtifactKind kind) {
  return ImageAppearance{std::nullopt, true, kind};
}

std::vector<std::string> messages(const std::vector<Warning>& warnings) {
  std::vector<std::string> out;
  for (const Warning& warning : warnings)
    out.push_back(warning.message);
  return out;
}

// MCID 1 has one candidate, so it resolves uniquely. MCID 2 has two, so it is ambiguous.
tagged::model::TaggedPageContext page_with_alt_texts() {
  tagged::model::TaggedPageContext page;
  page.add_alt_text_candidate(1, "Photo");
  page.add_alt_text_candidate(2, "Logo");
  page.add_alt_text_candidate(2, "Brand");
  return page;
}

// Five images are drawn at positions 0 to 4; positions 1 and 4 are artifacts and are dropped,
// which leaves images 0, 2 and 3. The two images under MCID 2 are ambiguous but produce a single
// warning.
TEST(ImageArtifacts, AltTextsAndArtifactsByPosition) {
  const tagged::model::TaggedPageContext page = page_with_alt_texts();
  std::vector<Warning> warnings;
  const std::vector<RawImage> kept = convert_images(
      images(5), &page,
      std::vector<ImageAppearance>{drawn(1), artifact(ArtifactKind::Background), drawn(2), drawn(2),
                                   artifact(ArtifactKind::Unspecified)},
      warnings, 3);
  ASSERT_EQ(kept.size(), 3U);
  EXPECT_EQ(kept[0].alt_text, "Photo");
  EXPECT_FALSE(kept[1].alt_text);  // ambiguous
  EXPECT_FALSE(kept[2].alt_text);
  // The second kept image is image 2, as its payload byte shows.
  EXPECT_EQ(kept[1].data, std::vector<std::byte>{std::byte{2}});
  EXPECT_EQ(messages(warnings),
            (std::vector<std::string>{
                "Tagged PDF associates multiple alt-text candidates with image MCID 2 on this "
                "page; leaving image alt_text unset",
                "Filtered 2 PDF image artifact(s) on this page (1 artifact, 1 background)"}));
  EXPECT_EQ(warnings[1].kind, kivo::model::WarningKind::FilteredArtifact);
}

// Three appearances against two images: there is no binding and no dropping, and only the mismatch
// warning is given.
TEST(ImageArtifacts, CountMismatchKeepsEveryImage) {
  const tagged::model::TaggedPageContext page = page_with_alt_texts();
  std::vector<Warning> warnings;
  // Three drawn images, two returned: the positions cannot be trusted, so the artifact at
  // position 0 drops nothing and no alternate text is given.
  const std::vector<RawImage> kept = convert_images(
      images(2), &page,
      std::vector<ImageAppearance>{artifact(ArtifactKind::Background), drawn(1), drawn(1)},
      warnings, 0);
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_FALSE(kept[0].alt_text);
  EXPECT_FALSE(kept[1].alt_text);
  EXPECT_EQ(messages(warnings),
            std::vector<std::string>{"Tagged PDF image appearance scan found 3 image invocations "
                                     "but the image extractor returned 2 images; leaving image "
                                     "alt_text unset for this page"});

  // Without alternate-text candidates there is no binding and no mismatch warning.
  warnings.clear();
  const tagged::model::TaggedPageContext bare;
  // The context has no candidates, so the binding stops before the count check and gives no
  // warning. One appearance against two images still breaks the pairing, so the artifact filter
  // drops nothing.
  EXPECT_EQ(
      convert_images(images(2), &bare, std::vector<ImageAppearance>{drawn(1)}, warnings, 0).size(),
      2U);
  EXPECT_TRUE(warnings.empty());
}

TEST(ImageArtifacts, AppearanceScanCountsInlineImagesAndForms) {
  // Four images are drawn: an artifact Do, an inline image under MCID 4, and a form under MCID 5
  // that draws Im twice, first inside a Layout artifact and then outside it.
  const std::string content =
      "/Artifact BMC /Im Do EMC "
      "/Figure <</MCID 4>> BDC BI /W 1 /H 1 /CS /G /BPC 8 ID \x7f EI EMC "
      "/Figure <</MCID 5>> BDC /Fm Do EMC";
  engine::Outcome<engine::Document> document = engine::Document::open(testing::one_page_pdf(
      content, "<< /XObject << /Im 5 0 R /Fm 6 0 R >> >>",
      {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
       "/BitsPerComponent 8 /Length 1 >>\nstream\n\x01\nendstream",
       testing::form_object("/Artifact <</Type /Layout>> BDC /Im Do EMC /Im Do",
                            "/Resources << /XObject << /Im 5 0 R >> >>")}));
  ASSERT_TRUE(document.ok());
  std::vector<Warning> warnings;
  const std::optional<std::vector<ImageAppearance>> appearances =
      scan_page_image_appearances(*document, 0, 0, warnings);
  ASSERT_TRUE(appearances);
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(appearances->size(), 4U);
  EXPECT_TRUE((*appearances)[0].in_artifact);
  EXPECT_EQ((*appearances)[1].mcid, 4U);  // the inline image
  // The artifact kind comes from the form's own Layout artifact, while the MCID comes from the
  // enclosing Figure.
  EXPECT_EQ((*appearances)[2].artifact_kind, ArtifactKind::Layout);
  EXPECT_EQ((*appearances)[2].mcid, 5U);
  // The form's second image is outside the artifact but still inside MCID 5.
  EXPECT_FALSE((*appearances)[3].in_artifact);
  EXPECT_EQ((*appearances)[3].mcid, 5U);
}

}  // namespace
}  // namespace kivo::formats::pdf::artifact_image
