/*
 * Runs build_marked_content_context over a table of BDC property lists and checks each case's
 * MCID, artifact flag and kind. It then covers bmc_context, the labels, is_pagination and
 * artifact_kind_of on captured content. Every reference load fails, so only inline dictionaries
 * and names resolved through the test's /Properties resource yield anything.
 */
#include "formats/pdf/marked_content.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::marked_content {
namespace {

using engine::Object;

// Builds a dictionary object whose keys keep the given order; the values are moved out of
// `entries`, which the function takes by value.
Object dict(std::vector<std::pair<std::string, Object>> entries) {
  std::vector<std::string> keys;
  std::vector<Object> values;
  for (auto& [key, value] : entries) {
    keys.push_back(key);
    values.push_back(std::move(value));
  }
  return Object::dictionary(std::move(keys), std::move(values));
}

// A loader that fails for every reference, so the "unloadable reference" case must come back with
// no MCID and no artifact.
engine::Outcome<Object> no_objects(engine::Ref) {
  return engine::EngineError{"no such object"};
}

TEST(MarkedContent, BdcContexts) {
  // /Properties maps P1 to a list with MCID 9, which the "named property list" case must reach
  // through the name.
  const Object resources =
      dict({{"Properties", dict({{"P1", dict({{"MCID", Object::integer(9)}})}})}});
  struct Case {
    const char* name;
    std::string tag;
    Object properties;
    std::optional<std::uint32_t> mcid;
    bool artifact;
    ArtifactKind kind;
  };
  // The cases pin these rules: the tag matches "Artifact" in any case but not "Artifacts"; a /Type
  // of Layout outranks a pagination /Subtype; a /Type given as a string counts as absent; PageNum
  // maps to PaginationOther; an undefined property name still leaves an Artifact tag an artifact;
  // an MCID is kept only when it is an integer from 0 to 2^32 - 1, so -1, 2^32 and 3.0 give none.
  const Case cases[] = {
      {"span with MCID", "Span", dict({{"MCID", Object::integer(7)}}), 7, false,
       ArtifactKind::Unspecified},
      {"lower-case artifact header", "artifact",
       dict({{"Type", Object::name("Pagination")}, {"Subtype", Object::name("Header")}}),
       std::nullopt, true, ArtifactKind::PaginationHeader},
      {"watermark", "Artifact",
       dict({{"Type", Object::name("Pagination")}, {"Subtype", Object::name("Watermark")}}),
       std::nullopt, true, ArtifactKind::PaginationWatermark},
      {"footer without type", "Artifact", dict({{"Subtype", Object::name("Footer")}}), std::nullopt,
       true, ArtifactKind::PaginationFooter},
      {"layout wins over footer", "Artifact",
       dict({{"Type", Object::name("Layout")}, {"Subtype", Object::name("Footer")}}), std::nullopt,
       true, ArtifactKind::Layout},
      {"type as a string is missing", "Artifact",
       dict({{"Type", Object::string("Pagination")}, {"Subtype", Object::name("Header")}}),
       std::nullopt, true, ArtifactKind::PaginationHeader},
      {"PageNum is other", "Artifact",
       dict({{"Type", Object::name("Pagination")}, {"Subtype", Object::name("PageNum")}}),
       std::nullopt, true, ArtifactKind::PaginationOther},
      {"background", "ARTIFACT", dict({{"Type", Object::name("Background")}}), std::nullopt, true,
       ArtifactKind::Background},
      {"undefined property name", "Artifact", Object::name("Nope"), std::nullopt, true,
       ArtifactKind::Unspecified},
      {"named property list", "P", Object::name("P1"), 9, false, ArtifactKind::Unspecified},
      {"unloadable reference", "P", Object::reference(engine::Ref{5, 0}), std::nullopt, false,
       ArtifactKind::Unspecified},
      {"nine-byte tag", "Artifacts", dict({{"Type", Object::name("Pagination")}}), std::nullopt,
       false, ArtifactKind::Unspecified},
      {"MCID -1", "P", dict({{"MCID", Object::integer(-1)}}), std::nullopt, false,
       ArtifactKind::Unspecified},
      {"MCID 2^32", "P", dict({{"MCID", Object::integer(4294967296LL)}}), std::nullopt, false,
       ArtifactKind::Unspecified},
      {"MCID real", "P", dict({{"MCID", Object::real(3.0)}}), std::nullopt, false,
       ArtifactKind::Unspecified},
  };
  for (const Case& c : cases) {
    const MarkedContentContext context =
        build_marked_content_context(c.tag, c.properties, resources, no_objects);
    EXPECT_EQ(context.mcid, c.mcid) << c.name;
    EXPECT_EQ(context.is_artifact, c.artifact) << c.name;
    EXPECT_EQ(context.artifact_kind, c.kind) << c.name;
  }
  // A BMC has no property list, so even an artifact tag gets no MCID and kind Unspecified.
  const MarkedContentContext bmc = bmc_context("Artifact");
  EXPECT_TRUE(bmc.is_artifact);
  EXPECT_FALSE(bmc.mcid);
  EXPECT_EQ(bmc.artifact_kind, ArtifactKind::Unspecified);
}

TEST(MarkedContent, LabelsAndCapturedContent) {
  EXPECT_EQ(artifact_label(ArtifactKind::PaginationPageNumber), "pagination/page-number");
  EXPECT_EQ(artifact_label(ArtifactKind::Unspecified), "artifact");
  EXPECT_TRUE(is_pagination(ArtifactKind::PaginationOther));
  EXPECT_FALSE(is_pagination(ArtifactKind::Layout));

  engine::MarkedContent captured;
  // A default capture is not an artifact, so it has no kind at all. Once it is flagged, the type
  // and subtype strings classify it, and with both cleared it is an artifact of kind Unspecified.
  EXPECT_FALSE(artifact_kind_of(captured));
  captured.artifact = true;
  captured.artifact_type = "Pagination";
  captured.artifact_subtype = "Footer";
  EXPECT_EQ(artifact_kind_of(captured), ArtifactKind::PaginationFooter);
  captured.artifact_type.clear();
  captured.artifact_subtype.clear();
  EXPECT_EQ(artifact_kind_of(captured), ArtifactKind::Unspecified);
}

}  // namespace
}  // namespace kivo::formats::pdf::marked_content
