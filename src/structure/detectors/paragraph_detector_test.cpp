#include "structure/detectors/paragraph_detector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors {
namespace {

using testing::box;
using testing::format_hint;
using testing::line;
using testing::text;

// Text lines 0.01 high at the given tops, from x 0.1.
std::vector<model::Primitive> lines_at(std::initializer_list<float> tops) {
  std::vector<model::Primitive> out;
  for (float top : tops)
    out.push_back(text("line", box(0.1f, top, 0.5f, 0.01f)));
  return out;
}

std::vector<std::size_t> hinted_indices(const std::vector<DetectedHint>& hints) {
  std::vector<std::size_t> out;
  for (const DetectedHint& hint : hints)
    out.push_back(hint.primitive_index);
  return out;
}

TEST(ParagraphDetector, SplitsAtWideGapsAndNonText) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::vector<std::size_t> want;
  };
  std::vector<model::Primitive> ruled = lines_at({0.1f, 0.11f});
  ruled.insert(ruled.begin() + 1, line(box(0.1f, 0.11f, 0.5f, 0.0f)));
  std::vector<model::Primitive> headed = lines_at({0.1f, 0.11f});
  headed.insert(headed.begin() + 1, text("Heading", box(0.1f, 0.11f, 0.5f, 0.0f))
                                        .with_hint(format_hint(model::HintKind::Heading{2})));
  std::vector<model::Primitive> all_hinted = lines_at({0.1f, 0.2f});
  for (model::Primitive& primitive : all_hinted)
    primitive.hints.push_back(format_hint());
  const Case cases[] = {
      {"no unhinted text", all_hinted, {}},
      {"a single line", lines_at({0.3f}), {0}},
      {"even spacing is one paragraph", lines_at({0.1f, 0.12f, 0.14f, 0.16f}), {0}},
      {"touching lines are one paragraph", lines_at({0.1f, 0.11f, 0.12f, 0.125f}), {0}},
      // Gaps 0.01, 0.01, 0.05: median 0.01, threshold 0.015.
      {"a wide gap starts a paragraph", lines_at({0.1f, 0.12f, 0.14f, 0.2f}), {0, 3}},
      {"a rule between touching lines splits", ruled, {0, 2}},
      {"hinted text between lines does not split", headed, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<DetectedHint> hints = ParagraphDetector().detect(c.primitives, {});
    EXPECT_EQ(hinted_indices(hints), c.want) << c.name;
    for (const DetectedHint& hint : hints) {
      EXPECT_TRUE(hint.hint.kind.is<model::HintKind::Paragraph>()) << c.name;
      EXPECT_EQ(hint.hint.source.detector(), "ParagraphDetector") << c.name;
      EXPECT_FLOAT_EQ(hint.hint.confidence, 0.7f) << c.name;
    }
  }
}

TEST(ParagraphDetector, ConfidenceIsClampedAndValidateResetsSettings) {
  ParagraphDetector::Settings loud;
  loud.confidence = 1.3f;
  const std::vector<DetectedHint> hints =
      ParagraphDetector(loud).detect(lines_at({0.1f}), DetectionContext{});
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_FLOAT_EQ(hints[0].hint.confidence, 1.0f);

  ParagraphDetector::Settings wrong;
  wrong.gap_factor = -2.0f;
  wrong.confidence = 1.3f;
  ParagraphDetector detector(wrong);
  EXPECT_EQ(detector.validate(),
            (std::vector<std::string>{
                "ParagraphDetector: gap_factor -2 clamped to 1.5 (must be > 0.0)",
                "ParagraphDetector: confidence 1.3 clamped to 0.7 (must be in [0.0, 1.0])"}));
  EXPECT_FLOAT_EQ(detector.settings().gap_factor, 1.5f);
  EXPECT_FLOAT_EQ(detector.settings().confidence, 0.7f);
  EXPECT_TRUE(detector.validate().empty());
  EXPECT_EQ(detector.name(), "paragraph");
}

}  // namespace
}  // namespace kivo::structure::detectors
