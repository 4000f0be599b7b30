/*
 * Turns the operands of marked-content operators into a MarkedContentContext that records whether
 * the tag marks an artifact, its MCID and its artifact kind. The properties operand may be a name
 * looked up in the resources' /Properties, a reference loaded through the caller's loader, or an
 * inline value, and whichever of these resolves is read for /MCID, /Type and /Subtype.
 * classify_artifact maps those names onto ArtifactKind case-insensitively, and artifact_label
 * gives each kind a text label.
 */
#include "formats/pdf/marked_content.hpp"

#include <array>
#include <string>

#include "formats/pdf/engine/content_reader.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "model/ascii_case.hpp"

namespace kivo::formats::pdf::marked_content {
namespace {

// Labels are indexed by the numeric value of ArtifactKind, so their order must follow that enum's
// order; the last entry also serves as the fallback.
constexpr std::array<std::string_view, 9> kLabels = {"pagination/header",
                                                     "pagination/footer",
                                                     "pagination/watermark",
                                                     "pagination/page-number",
                                                     "pagination/other",
                                                     "layout",
                                                     "page",
                                                     "background",
                                                     "artifact"};

std::optional<std::string_view> name_entry(const engine::Object& dict, std::string_view key) {
  const engine::Object* value = dict.get(key);
  // A key whose value is present but is not a name counts as absent.
  if (value == nullptr || !value->is_name())
    return std::nullopt;
  return std::string_view(value->text());
}

// Expects an already lowered subtype; "page" and "pagenumber" both mean a page number, and any
// other value is PaginationOther.
ArtifactKind pagination_kind(std::string_view subtype) {
  if (subtype == "header")
    return ArtifactKind::PaginationHeader;
  if (subtype == "footer")
    return ArtifactKind::PaginationFooter;
  if (subtype == "watermark")
    return ArtifactKind::PaginationWatermark;
  if (subtype == "page" || subtype == "pagenumber")
    return ArtifactKind::PaginationPageNumber;
  return ArtifactKind::PaginationOther;
}

}  // namespace

std::string_view artifact_label(ArtifactKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  // An index past the end of the table yields the last label instead of reading outside the array.
  return index < kLabels.size() ? kLabels[index] : kLabels.back();
}

bool is_artifact_tag(std::string_view tag) {
  return engine::is_artifact_tag(tag);
}

// With a /Type, only "pagination" consults the subtype, and an unknown type is Unspecified.
// Without one, the subtypes header, footer and watermark still give pagination kinds, but "page"
// does not; for example a missing Type with Subtype "Header" lowers to "header" and gives
// PaginationHeader.
ArtifactKind classify_artifact(std::optional<std::string_view> type,
                               std::optional<std::string_view> subtype) {
  const std::string sub = subtype ? kivo::model::ascii_lower(*subtype) : std::string();
  if (type) {
    const std::string lowered = kivo::model::ascii_lower(*type);
    if (lowered == "pagination")
      return subtype ? pagination_kind(sub) : ArtifactKind::PaginationOther;
    if (lowered == "layout")
      return ArtifactKind::Layout;
    if (lowered == "page")
      return ArtifactKind::Page;
    if (lowered == "background")
      return ArtifactKind::Background;
    return ArtifactKind::Unspecified;
  }
  if (sub == "header")
    return ArtifactKind::PaginationHeader;
  if (sub == "footer")
    return ArtifactKind::PaginationFooter;
  if (sub == "watermark")
    return ArtifactKind::PaginationWatermark;
  return ArtifactKind::Unspecified;
}

MarkedContentContext build_marked_content_context(std::string_view tag,
                                                  const engine::Object& properties,
                                                  const engine::Object& resources,
                                                  const engine::ObjectLoader& load) {
  // resolved stays empty when the name lookup or the load fails, so the has_dict check below
  // returns a context with only is_artifact set.
  engine::Object resolved;
  if (properties.is_name()) {
    if (std::optional<engine::NamedResource> found = engine::resolve_named_resource_entry(
            resources, "Properties", properties.text(), load)) {
      resolved = std::move(found->object);
    }
  } else if (properties.is_ref()) {
    engine::Outcome<engine::Object> loaded = load(properties.ref());
    if (loaded.ok())
      resolved = std::move(*loaded);
  } else {
    resolved = properties;
  }
  MarkedContentContext context;
  context.is_artifact = is_artifact_tag(tag);
  if (!resolved.has_dict())
    return context;
  if (const engine::Object* mcid = resolved.get("MCID");
      mcid != nullptr && mcid->is_int() && mcid->as_int() >= 0 && mcid->as_int() <= 0xFFFFFFFFLL) {
    context.mcid = static_cast<std::uint32_t>(mcid->as_int());
  }
  // Type and Subtype are read only for artifacts, so other tags keep the default artifact_kind.
  if (context.is_artifact)
    context.artifact_kind =
        classify_artifact(name_entry(resolved, "Type"), name_entry(resolved, "Subtype"));
  return context;
}

// BMC has no properties operand, so only the tag decides, and no MCID or kind is set.
MarkedContentContext bmc_context(std::string_view tag) {
  MarkedContentContext context;
  context.is_artifact = is_artifact_tag(tag);
  return context;
}

// Works on marked content that the engine has already parsed; an empty artifact_type or
// artifact_subtype counts as absent, so a pagination artifact with an empty subtype becomes
// PaginationOther.
std::optional<ArtifactKind> artifact_kind_of(const engine::MarkedContent& marked) {
  if (!marked.artifact)
    return std::nullopt;
  const auto present = [](const std::string& name) {
    return name.empty() ? std::nullopt : std::optional<std::string_view>(name);
  };
  return classify_artifact(present(marked.artifact_type), present(marked.artifact_subtype));
}

}  // namespace kivo::formats::pdf::marked_content
