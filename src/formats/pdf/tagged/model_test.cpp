/*
 * Tests the tagged model helpers: table-driven cases for text normalization, two merges into one
 * MCID's metadata, and alternate-text resolution for MCIDs with one, two or no candidates.
 */
#include "formats/pdf/tagged/model.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::pdf::tagged::model {
namespace {

using kivo::model::HintKind;

TEST(TaggedModel, NormalizeTextValue) {
  struct Case {
    const char* name;
    std::optional<std::string_view> in;
    std::optional<std::string> want;
  };
  // Each case pairs an optional input with the expected optional output; absent input and input
  // left empty after trimming both expect no value.
  const Case cases[] = {
      {"absent", std::nullopt, std::nullopt},
      {"ends trimmed, inner kept", " \na  b\n ", "a  b"},
      {"inner line break kept", "a\nb", "a\nb"},
      {"composed to NFC", "e\xCC\x81t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"ligature kept (no compatibility form)", "\xEF\xAC\x81", "\xEF\xAC\x81"},
      {"no-break space alone", "\xC2\xA0", std::nullopt},
      {"ideographic space alone", "\xE3\x80\x80", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // Streaming the case name into the expectation identifies the failing case in the report.
  for (const Case& c : cases)
    EXPECT_EQ(normalize_text_value(c.in), c.want) << c.name;
}

TEST(TaggedModel, MergeKeepsFirstLanguageAndDropsEqualHints) {
  TaggedPageContext page;
  TaggedContentMetadata first;
  first.add_hint(SemanticHint::from_format(HintKind::Paragraph{}));
  first.add_hint(SemanticHint::from_format(HintKind::Paragraph{}));  // equal: dropped
  first.language = "fr";
  first.language_origin = ValueOrigin::Observed;
  ASSERT_EQ(first.hints.size(), 1U);

  TaggedContentMetadata second;
  second.add_hint(SemanticHint::from_format(HintKind::Paragraph{}));
  // The same kind at a different confidence is not equal, so add_hint keeps it as a separate hint.
  second.add_hint(SemanticHint::from_format(HintKind::Paragraph{}, 0.5f));  // other confidence
  second.add_hint(SemanticHint::from_format(HintKind::Heading{2}));
  second.language = "de";
  second.language_origin = ValueOrigin::Observed;

  // The second merge adds only the hints the entry lacks, after those already present, and leaves
  // the first language and origin in place.
  page.merge_metadata(4, first);
  page.merge_metadata(4, second);
  const TaggedContentMetadata merged = page.metadata_for_mcid(4);
  const std::vector<SemanticHint> want = {SemanticHint::from_format(HintKind::Paragraph{}),
                                          SemanticHint::from_format(HintKind::Paragraph{}, 0.5f),
                                          SemanticHint::from_format(HintKind::Heading{2})};
  EXPECT_EQ(merged.hints, want);
  EXPECT_EQ(merged.language, "fr");
  EXPECT_EQ(merged.language_origin, ValueOrigin::Observed);

  // A language arrives for an entry that had none.
  TaggedContentMetadata bare;
  bare.add_hint(SemanticHint::from_format(HintKind::Paragraph{}));
  // The entry for MCID 5 has no language after this merge, so the next merge supplies it.
  page.merge_metadata(5, bare);
  page.merge_metadata(5, second);
  EXPECT_EQ(page.metadata_for_mcid(5).language, "de");

  // An MCID never merged reads back default metadata; metadata_for_mcid is const and adds no
  // entry.
  EXPECT_TRUE(page.metadata_for_mcid(9).hints.empty());
  EXPECT_FALSE(page.metadata_for_mcid(std::nullopt).language);
}

TEST(TaggedModel, AltTextResolution) {
  TaggedPageContext page;
  page.add_alt_text_candidate(1, "Chart");
  page.add_alt_text_candidate(1, "Chart");  // the same text once
  page.add_alt_text_candidate(2, "Logo");
  // Two distinct texts on one MCID make the result Ambiguous, listed in insertion order.
  page.add_alt_text_candidate(2, "Company logo");

  const ImageAltTextResolution unique = page.resolve_alt_text_for_mcid(1);
  EXPECT_EQ(unique.kind, ImageAltTextResolution::Kind::Unique);
  EXPECT_EQ(unique.texts, std::vector<std::string>{"Chart"});

  const ImageAltTextResolution ambiguous = page.resolve_alt_text_for_mcid(2);
  EXPECT_EQ(ambiguous.kind, ImageAltTextResolution::Kind::Ambiguous);
  EXPECT_EQ(ambiguous.texts, (std::vector<std::string>{"Logo", "Company logo"}));

  // MCID 3 has no candidates recorded, and an absent MCID is checked the same way.
  EXPECT_EQ(page.resolve_alt_text_for_mcid(3).kind, ImageAltTextResolution::Kind::Absent);
  EXPECT_EQ(page.resolve_alt_text_for_mcid(std::nullopt).kind,
            ImageAltTextResolution::Kind::Absent);
}

}  // namespace
}  // namespace kivo::formats::pdf::tagged::model
