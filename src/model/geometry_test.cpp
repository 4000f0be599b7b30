/*
 * Pins the exact results of the geometry conversions, share_a_line and the display texts of
 * geometry, metadata and provenance values. Most tests are tables of named cases run in a loop, so
 * a failure names its case. Expected fractions are written as the same float divisions the code
 * performs, because the boxes and points compare exactly.
 */
#include "model/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/metadata.hpp"
#include "model/provenance.hpp"

namespace kivo::model {
namespace {

// A 612x792 page whose crop box equals its media box. The effective size stays unswapped for every
// rotation, and the rotated cases' expectations depend on that.
PageDimensions letter_page(std::uint16_t rotation = 0) {
  PageDimensions dims;
  dims.media_box = RawBox{0, 0, 612, 792};
  dims.crop_box = RawBox{0, 0, 612, 792};
  dims.rotation = rotation;
  dims.effective_width = 612;
  dims.effective_height = 792;
  return dims;
}

TEST(NormalizeBbox, RotationFlipAndClamp) {
  struct Case {
    const char* name;
    PageDimensions dims;
    bool flip_y;
    RawBox in;
    BoundingBox want;
  };
  const float w = 612.0f;
  const float h = 792.0f;
  PageDimensions offset = letter_page();
  // Crop origin 10, 20 with a 600x700 visible area: x 110 becomes 100/600, and with the flip the
  // box top 620 + 30 lies 700 - (650 - 20) = 70 below the crop top.
  offset.crop_box = RawBox{10, 20, 600, 700};
  offset.effective_width = 600;
  offset.effective_height = 700;
  // In the rotation 270 case, box {72, 100, 100, 20} maps x to 792 - 100 = 692, which over the
  // width 612 clamps to 1. In the beyond-the-page case, 700, 900 and 1000 exceed their divisors
  // and clamp to 1.
  const Case cases[] = {
      {"flip y", letter_page(), true, {72, 700, 100, 20}, {72 / w, (h - 720) / h, 100 / w, 20 / h}},
      {"no flip", letter_page(), false, {72, 700, 100, 20}, {72 / w, 700 / h, 100 / w, 20 / h}},
      {"left of the crop box: x clamps, width kept",
       letter_page(),
       false,
       {-50, 10, 100, 20},
       {0.0f, 10 / h, 100 / w, 20 / h}},
      {"beyond the page clamps to 1",
       letter_page(),
       false,
       {700, 900, 1000, 20},
       {1.0f, 1.0f, 1.0f, 20 / h}},
      {"rotation 45 acts as 0",
       letter_page(45),
       false,
       {72, 700, 100, 20},
       {72 / w, 700 / h, 100 / w, 20 / h}},
      {"rotation 90 swaps width and height",
       letter_page(90),
       false,
       {72, 100, 100, 20},
       {100 / w, (w - 72) / h, 20 / w, 100 / h}},
      {"rotation 180",
       letter_page(180),
       false,
       {72, 100, 100, 20},
       {(w - 72) / w, (h - 100) / h, 100 / w, 20 / h}},
      {"rotation 270 (x beyond the page clamps)",
       letter_page(270),
       false,
       {72, 100, 100, 20},
       {1.0f, 72 / h, 20 / w, 100 / h}},
      {"crop box offset",
       offset,
       true,
       {110, 620, 60, 30},
       {100 / 600.0f, (700 - (650 - 20)) / 700.0f, 60 / 600.0f, 30 / 700.0f}},
  };
  for (const Case& c : cases) {
    const BoundingBox got =
        c.dims.normalize_bbox(c.flip_y, c.in.x, c.in.y, c.in.width, c.in.height);
    EXPECT_EQ(got, c.want) << c.name << ": got " << got;
  }
}

TEST(ShareALine, OverlapOfMoreThanHalfTheLowerBox) {
  const BoundingBox line{0.1f, 0.50f, 0.3f, 0.02f};
  struct Case {
    const char* name;
    BoundingBox box;
    bool want;
  };
  // Against the line at y 0.50 with height 0.02: the next line only touches it, and the
  // half-overlapping line overlaps 0.01, which the strict > rejects. The raised piece overlaps
  // 0.007 against half of its 0.012 height, 0.006.
  const Case cases[] = {
      {"the same line further on", {0.5f, 0.50f, 0.2f, 0.02f}, true},
      {"a raised piece, most of it on the line", {0.41f, 0.495f, 0.01f, 0.012f}, true},
      {"a larger piece around the line", {0.5f, 0.48f, 0.2f, 0.06f}, true},
      {"the next line", {0.1f, 0.52f, 0.3f, 0.02f}, false},
      {"a line overlapping by half", {0.1f, 0.51f, 0.3f, 0.02f}, false},
  };
  for (const Case& c : cases) {
    // Each case runs in both argument orders, which pins that the result does not depend on which
    // box comes first.
    EXPECT_EQ(share_a_line(line, c.box), c.want) << c.name;
    EXPECT_EQ(share_a_line(c.box, line), c.want) << c.name;
  }
}

TEST(NormalizeBbox, NaNPassesAndZeroSizeSaturates) {
  // A NaN x stays NaN through the subtraction, the division and the clamp, because both
  // comparisons with NaN are false.
  const BoundingBox nan_box =
      letter_page().normalize_bbox(false, std::numeric_limits<float>::quiet_NaN(), 0, 10, 10);
  EXPECT_TRUE(std::isnan(nan_box.x));
  PageDimensions empty;  // effective size 0: division gives infinities (clamped) or NaN
  // x 5/0 is +infinity and clamps to 1, y -5/0 clamps to 0, width 0/0 is NaN and passes, and
  // height 1/0 clamps to 1.
  const BoundingBox box = empty.normalize_bbox(false, 5, -5, 0, 1);
  EXPECT_EQ(box.x, 1.0f);
  EXPECT_EQ(box.y, 0.0f);
  EXPECT_TRUE(std::isnan(box.width));
  EXPECT_EQ(box.height, 1.0f);
}

TEST(NormalizePoint, RotationAndFlip) {
  struct Case {
    const char* name;
    PageDimensions dims;
    bool flip_y;
    Point in;
    Point want;
  };
  const float w = 612.0f;
  const float h = 792.0f;
  // With the flip, source point (0, 792) is the page's top-left corner and maps to (0, 0). Under
  // rotation 270, (100, 200) becomes x 592/612 and y 100/792.
  const Case cases[] = {
      {"top-left corner maps to origin", letter_page(), true, {0, 792}, {0, 0}},
      {"no flip", letter_page(), false, {306, 198}, {0.5f, 0.25f}},
      {"rotation 90", letter_page(90), false, {100, 200}, {200 / w, (w - 100) / h}},
      {"rotation 180", letter_page(180), false, {100, 200}, {(w - 100) / w, (h - 200) / h}},
      {"rotation 270", letter_page(270), false, {100, 200}, {(h - 200) / w, 100 / h}},
      {"rotation 30 acts as 0", letter_page(30), false, {100, 200}, {100 / w, 200 / h}},
      {"clamped", letter_page(), false, {-10, 1000}, {0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.dims.normalize_point(c.flip_y, c.in.x, c.in.y), c.want) << c.name;
  }
}

TEST(GeometryDisplay, Texts) {
  // x and y keep three decimals, so 0.1234 shows as 0.123 and 0.5 as 0.500. Width and height take
  // their shortest form, so 1.0 prints as 1.
  EXPECT_EQ(to_string(BoundingBox{0.1234f, 0.5f, 0.25f, 0.0625f}), "[(0.123, 0.500) 0.25x0.0625]");
  EXPECT_EQ(to_string(BoundingBox{0.0f, 1.0f, 1.0f, 0.1f}), "[(0.000, 1.000) 1x0.1]");
  EXPECT_EQ(to_string(letter_page()), "Page(612x792, rot=0\u00B0)");
  EXPECT_EQ(debug_string(RawBox{0, 0, 612, 792}), "RawBox { x: 0, y: 0, width: 612, height: 792 }");
  EXPECT_EQ(
      debug_string(letter_page(90)),
      "PageDimensions { media_box: RawBox { x: 0, y: 0, width: 612, height: 792 }, crop_box: "
      "RawBox { x: 0, y: "
      "0, width: 612, height: 792 }, rotation: 90, effective_width: 612, effective_height: 792 }");
}

TEST(MetadataDisplay, FormatsAndMetadata) {
  struct Case {
    DocumentFormat format;
    const char* display;
    const char* debug;
  };
  const Case cases[] = {
      {DocumentFormat::Pdf, "PDF", "Pdf"},
      {DocumentFormat::Docx, "DOCX", "Docx"},
      {DocumentFormat::Xlsx, "XLSX", "Xlsx"},
      {DocumentFormat::Html, "HTML", "Html"},
      {DocumentFormat::other(7), "Other(7)", "Other(7)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_string(c.format), c.display);
    EXPECT_EQ(debug_string(c.format), c.debug);
  }
  EXPECT_NE(DocumentFormat::other(1), DocumentFormat::other(2));

  DocumentMetadata docx;
  docx.format = DocumentFormat::Docx;
  docx.page_count = 1;
  docx.file_size = 100;
  EXPECT_EQ(to_string(docx), "DOCX (1 pages, 100 bytes)");
  DocumentMetadata pdf;
  // No format is set here, so this case relies on a default DocumentMetadata reading as PDF; the
  // encrypted flag adds the trailing ", encrypted".
  pdf.page_count = 12;
  pdf.file_size = 900;
  pdf.encrypted = true;
  EXPECT_EQ(to_string(pdf), "PDF (12 pages, 900 bytes, encrypted)");
}

TEST(ProvenanceDisplay, Texts) {
  EXPECT_EQ(to_string(ValueOrigin::Observed), "observed");
  EXPECT_EQ(to_string(ValueOrigin::Synthetic), "synthetic");
  EXPECT_EQ(to_string(GeometrySpace::PhysicalPage), "physical-page");
  EXPECT_EQ(to_string(GeometrySpace::DomFlow), "dom-flow");
  EXPECT_EQ(to_string(PaginationBasis::RenderedPageBreakMarkers), "rendered-page-break-markers");
  EXPECT_EQ(to_string(PaginationBasis::FallbackDefault), "fallback-default");
  EXPECT_EQ(to_string(StructureSource::hint_assembled()), "hint-assembled");
  EXPECT_EQ(to_string(StructureSource::heuristic("HeadingDetector", 0.8f)),
            "heuristic(HeadingDetector, 80%)");
  // These two cases fix how percent_text rounds near a half percent, and a change to its rounding
  // fails one of them.
  EXPECT_EQ(to_string(StructureSource::heuristic("D", 0.725f)), "heuristic(D, 72%)");
  EXPECT_EQ(to_string(StructureSource::heuristic("D", 0.655f)), "heuristic(D, 66%)");
}

}  // namespace
}  // namespace kivo::model
