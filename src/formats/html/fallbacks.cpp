/*
 * Decides how text placed directly in a container is classified and when that guess is reported.
 * An explicit text-level role wins, then the aside tag, then Paragraph. The same role lookup also
 * makes any element carrying such a role emit a block and suppresses the warning. Of the generic
 * containers, html, body and aside are never reported.
 */
#include "formats/html/fallbacks.hpp"

#include <algorithm>
#include <string>

#include "formats/html/render.hpp"
#include "formats/xml_utils.hpp"
#include "model/ascii_case.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::html {
namespace {

using Kind = FallbackSemantics::Kind;

// aria-level as written (untrimmed): 1..255 capped at 6; anything else gives 1.
std::uint8_t heading_level(const Node& element) {
  const auto level_text = attribute(element, "aria-level");
  if (!level_text)
    return 1;
  const auto level = xml_utils::parse_decimal_u8(*level_text);
  if (!level || *level == 0)
    return 1;
  return std::min<std::uint8_t>(*level, 6);
}

}  // namespace

std::string_view label(FallbackSemantics semantics) noexcept {
  switch (semantics.kind) {
    case Kind::Paragraph: return "paragraph";
    case Kind::Heading: return "heading";
    case Kind::BlockQuote: return "blockquote";
    case Kind::CodeBlock: return "code block";
    case Kind::Sidebar: return "sidebar";
  }
  // Reached only for a Kind value outside the enumerators; all five are handled above.
  return "paragraph";
}

std::optional<FallbackSemantics> semantic_role_from_attributes(const Node& element) {
  const auto role_attribute = attribute(element, "role");
  if (!role_attribute)
    return std::nullopt;
  // The whole attribute is compared, not split into tokens, so "note paragraph" matches nothing
  // while " Heading " matches heading.
  const std::string role = model::ascii_lower(model::trim(*role_attribute));
  if (role == "paragraph")
    return FallbackSemantics{Kind::Paragraph};
  if (role == "heading")
    return FallbackSemantics{Kind::Heading, heading_level(element)};
  if (role == "blockquote")
    return FallbackSemantics{Kind::BlockQuote};
  if (role == "code")
    return FallbackSemantics{Kind::CodeBlock};
  if (role == "note" || role == "doc-note" || role == "complementary")
    return FallbackSemantics{Kind::Sidebar};
  return std::nullopt;
}

FallbackSemantics fallback_text_semantics(const Node& element) {
  // A role overrides the tag, so <aside role='code'> becomes a code block.
  if (const auto semantics = semantic_role_from_attributes(element))
    return *semantics;
  if (tag_of(element) == GUMBO_TAG_ASIDE)
    return FallbackSemantics{Kind::Sidebar};
  return FallbackSemantics{Kind::Paragraph};
}

bool is_generic_container(GumboTag tag) noexcept {
  switch (tag) {
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_FORM: return true;
    default: return false;
  }
}

bool should_emit_generic_text_container(const Node& element) {
  return is_generic_container(tag_of(element)) ||
         semantic_role_from_attributes(element).has_value();
}

void report_generic_container_fallback_if_needed(const Node& element, FallbackSemantics semantics,
                                                 WalkState& state,
                                                 std::vector<model::Warning>& warnings) {
  // This also covers a span or other element that reached the fallback only through its role.
  if (semantic_role_from_attributes(element))
    return;
  // aside, html and body are generic containers but are never reported.
  switch (tag_of(element)) {
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER: break;
    default: return;
  }
  const std::string tag = element_name(element);
  const std::string_view semantics_label = label(semantics);
  // The key, for example "generic-container:nav:paragraph", is built from tag and label; the tests
  // show repeated divs producing a single warning.
  report_heuristic_inference(
      state, warnings, model::str_cat("generic-container:", tag, ":", semantics_label),
      model::str_cat("HTML <", tag, "> was emitted as a ", semantics_label,
                     " via generic container fallback; text semantics were inferred from "
                     "container content rather than native semantic markup"));
}

}  // namespace kivo::formats::html
