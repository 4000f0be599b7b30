/*
 * Works out each element's presentation from its parent's: hidden elements yield no context, and
 * the rest inherit white-space mode, language and direction, then apply their own `lang`, `dir`
 * and a few inline style declarations. Style attributes are split by for_each_style_declaration,
 * which hiding, white-space and context derivation all share. Unsupported values become warnings
 * deduplicated by key in WalkState, so a value repeated across a walk is reported once. Inherited
 * observed values are marked Reconstructed for descendants, so only the element that states a
 * value reports it as Observed.
 */
#include "formats/html/render.hpp"

#include <array>
#include <string>
#include <utility>

#include "model/ascii_case.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::html {
namespace {

using model::str_cat;
using model::TextDirection;
using model::ValueOrigin;

// Exact, case-sensitive comparison; style values reach it already lower-cased by
// for_each_style_declaration.
template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names)
    if (value == name)
      return true;
  return false;
}

// Every warning is placed on page 0, which the tests print as "[p0]".
void add_warning(std::vector<model::Warning>& warnings, model::WarningKind kind,
                 std::string message) {
  warnings.push_back(model::Warning{std::move(message), 0u, kind});
}

// The value is trimmed and lower-cased first, so " RTL " counts as "rtl". Anything else, empty
// included, is reported under the key "dir:" plus the value, so each distinct bad value warns once
// per walk.
void apply_dir_attribute(std::string_view raw, RenderContext& context, WalkState& state,
                         std::vector<model::Warning>& warnings) {
  const std::string value = model::ascii_lower(model::trim(raw));
  if (value == "ltr" || value == "rtl") {
    context.direction = value == "ltr" ? TextDirection::Ltr : TextDirection::Rtl;
    context.direction_origin = ValueOrigin::Observed;
    context.dir_auto = false;
  } else if (value == "auto") {
    context.dir_auto = true;
    context.direction_origin = ValueOrigin::Estimated;
  } else {
    report_render_limitation(
        state, warnings, str_cat("dir:", value),
        str_cat("HTML dir='", value, "' is not supported by the rendered subset and was ignored"));
  }
}

// Same effect as an explicit ltr or rtl `dir`; clearing dir_auto lets a style declaration override
// an earlier dir="auto", since derive_render_context applies `dir` before `style`.
void set_direction(RenderContext& context, TextDirection direction) {
  context.direction = direction;
  context.direction_origin = ValueOrigin::Observed;
  context.dir_auto = false;
}

// list-style-type values outside both tables are reported and leave list_ordered as inherited.
constexpr std::array<std::string_view, 6> kUnorderedListStyles = {
    "disc", "circle", "square", "none", "disclosure-open", "disclosure-closed"};
constexpr std::array<std::string_view, 11> kOrderedListStyles = {
    "decimal",     "decimal-leading-zero", "lower-roman", "upper-roman", "lower-alpha",
    "upper-alpha", "lower-latin",          "upper-latin", "lower-greek", "armenian",
    "georgian"};
// Only these display values are reported; display:none is handled by is_hidden_element before any
// context is derived, and other values are silently accepted.
constexpr std::array<std::string_view, 5> kReportedDisplays = {"flex", "grid", "inline-flex",
                                                               "inline-grid", "contents"};
// Each of these maps to top-to-bottom text; writing-mode values in neither this table nor the
// horizontal or sideways checks are ignored without a warning.
constexpr std::array<std::string_view, 4> kVerticalModes = {"vertical-rl", "vertical-lr", "tb",
                                                            "tb-rl"};

// One declaration of the table of honoured and reported properties.
void apply_declaration(std::string_view name, std::string_view value, RenderContext& context,
                       WalkState& state, std::vector<model::Warning>& warnings) {
  // The key joins name and value, so display:flex twice warns once but display:grid warns again.
  const auto report = [&](std::string message) {
    report_render_limitation(state, warnings, str_cat(name, ":", value), std::move(message));
  };
  const std::string_view geometry_note =
      " is outside the supported rendered subset; geometry remains DOM-flow synthetic";
  if (name == "direction") {
    if (value == "ltr" || value == "rtl")
      set_direction(context, value == "ltr" ? TextDirection::Ltr : TextDirection::Rtl);
    else
      report(str_cat("HTML CSS direction:", value,
                     " is outside the supported rendered subset and was ignored"));
  } else if (name == "writing-mode") {
    // horizontal-tb resets the direction to LTR, even over an rtl `dir` on the same element.
    if (value == "horizontal-tb")
      set_direction(context, TextDirection::Ltr);
    else if (is_one_of(value, kVerticalModes))
      set_direction(context, TextDirection::Ttb);
    else if (value == "sideways-rl" || value == "sideways-lr")
      report(str_cat("HTML CSS writing-mode:", value,
                     " is not supported by the rendered subset and was ignored"));
  } else if (name == "list-style-type") {
    if (is_one_of(value, kUnorderedListStyles))
      context.list_ordered = false;
    else if (is_one_of(value, kOrderedListStyles))
      context.list_ordered = true;
    else
      report(
          str_cat("HTML CSS list-style-type:", value,
                  " is outside the supported rendered subset and was ignored for list ordering"));
  } else if (name == "display") {
    if (is_one_of(value, kReportedDisplays))
      report(str_cat("HTML CSS display:", value,
                     " is outside the supported rendered subset; content order is preserved but "
                     "layout is not"));
  } else if (name == "position") {
    if (value != "static")
      report(str_cat("HTML CSS position:", value, geometry_note));
  } else if (name == "float") {
    if (value != "none")
      report(str_cat("HTML CSS float:", value, geometry_note));
  } else if (name == "transform") {
    // The message names no value, but the key still carries it, so each distinct transform value
    // is reported separately.
    if (value != "none")
      report(str_cat("HTML CSS transform", geometry_note));
  } else if (name == "columns" || name == "column-count" || name == "column-width") {
    // Reported whatever the value, even column-count:1.
    report(str_cat("HTML multicolumn CSS (", name,
                   ") is outside the supported rendered subset; content order is preserved but "
                   "layout is not"));
  }
}

// The value without a trailing "!important" (the "!" and the word may stand apart): a declaration
// marked important applies as any other.
std::string_view without_priority(std::string_view value) {
  // Example: "none ! important" ends with the word, the rest trims to "none !", which ends with
  // '!', giving "none". A bare "important" leaves an empty rest and is returned unchanged. The
  // result views `value`, so the caller's string must outlive it.
  constexpr std::string_view kImportant = "important";
  if (!value.ends_with(kImportant))
    return value;
  const std::string_view rest = model::trim(value.substr(0, value.size() - kImportant.size()));
  if (!rest.ends_with('!'))
    return value;
  return model::trim(rest.substr(0, rest.size() - 1));
}

// Elements a browser never shows whatever their style: a dialog that is not open, and the list
// of suggestions of an input.
bool is_never_shown(const Node& element) {
  // A dialog is recognised only when the parser gives it no known tag and its name reads "dialog";
  // the `open` attribute, whatever its value, makes it shown.
  const GumboTag tag = tag_of(element);
  if (tag == GUMBO_TAG_DATALIST)
    return true;
  return tag == GUMBO_TAG_UNKNOWN && !attribute(element, "open") &&
         element_name(element) == "dialog";
}

}  // namespace

void for_each_style_declaration(
    std::string_view style, const std::function<void(std::string_view, std::string_view)>& visit) {
  // Looping while start <= size visits a last piece that has no trailing ';'. When find fails, min
  // clamps to size and start then passes size, ending the loop. Example "a:b;": piece "a:b", then
  // an empty piece without a colon, then exit.
  std::size_t start = 0;
  while (start <= style.size()) {
    const std::size_t end = std::min(style.find(';', start), style.size());
    const std::string_view piece = style.substr(start, end - start);
    // The split is at the first colon, so "a:b:c" gives name "a" and value "b:c".
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      // Name and value are owned strings here, so the views handed to `visit` are valid only
      // during the call.
      const std::string name = model::ascii_lower(model::trim(piece.substr(0, colon)));
      const std::string value = model::ascii_lower(model::trim(piece.substr(colon + 1)));
      visit(name, without_priority(value));
    }
    start = end + 1;
  }
}

bool is_hidden_element(const Node& element) {
  if (attribute(element, "hidden") || is_never_shown(element))
    return true;
  const auto style = attribute(element, "style");
  if (!style)
    return false;
  bool hidden = false;
  // A matching declaration sets hidden and nothing clears it, so "display:none; display:block"
  // stays hidden.
  for_each_style_declaration(*style, [&](std::string_view name, std::string_view value) {
    if ((name == "display" && value == "none") ||
        (name == "visibility" && (value == "hidden" || value == "collapse")) ||
        (name == "content-visibility" && value == "hidden"))
      hidden = true;
  });
  return hidden;
}

WhitespaceMode derive_whitespace_mode(const Node& element, WhitespaceMode inherited) {
  // pre always preserves, ignoring any white-space declaration on it.
  if (tag_of(element) == GUMBO_TAG_PRE)
    return WhitespaceMode::Preserve;
  const auto style = attribute(element, "style");
  if (!style)
    return inherited;
  WhitespaceMode mode = inherited;
  // Declarations apply in order, so the last recognised white-space value wins; unknown values
  // leave the mode as it was.
  for_each_style_declaration(*style, [&](std::string_view name, std::string_view value) {
    if (name != "white-space")
      return;
    if (value == "pre" || value == "pre-wrap" || value == "break-spaces")
      mode = WhitespaceMode::Preserve;
    else if (value == "normal" || value == "nowrap")
      mode = WhitespaceMode::Collapse;
    else if (value == "pre-line")
      mode = WhitespaceMode::PreserveLines;
  });
  return mode;
}

std::optional<RenderContext> derive_render_context(const Node& element, const RenderContext& parent,
                                                   WalkState& state,
                                                   std::vector<model::Warning>& warnings) {
  // Returning before any style is read means a hidden element reports none of its unsupported CSS.
  if (is_hidden_element(element))
    return std::nullopt;
  RenderContext context = parent;
  context.whitespace = derive_whitespace_mode(element, parent.whitespace);
  // A direction the parent stated becomes Reconstructed for the child; Synthetic and Estimated
  // origins pass through unchanged.
  if (parent.direction_origin == ValueOrigin::Observed)
    context.direction_origin = ValueOrigin::Reconstructed;
  // Inherited language is marked Reconstructed, and no language means no origin.
  context.lang_origin =
      parent.lang ? std::optional<ValueOrigin>(ValueOrigin::Reconstructed) : std::nullopt;
  if (const auto lang = attribute(element, "lang")) {
    const std::string_view trimmed = model::trim(*lang);
    // A blank `lang` keeps the inherited language rather than clearing it.
    if (!trimmed.empty()) {
      context.lang = std::string(trimmed);
      context.lang_origin = ValueOrigin::Observed;
    }
  }
  // `dir` is applied before `style`, so direction and writing-mode declarations override the
  // attribute whatever their order in the markup.
  if (const auto dir = attribute(element, "dir"))
    apply_dir_attribute(*dir, context, state, warnings);
  if (const auto style = attribute(element, "style"))
    for_each_style_declaration(*style, [&](std::string_view name, std::string_view value) {
      apply_declaration(name, value, context, state, warnings);
    });
  return context;
}

RenderContext root_render_context() {
  // Relies on RenderContext's default member values.
  return RenderContext{};
}

void report_render_limitation(WalkState& state, std::vector<model::Warning>& warnings,
                              std::string key, std::string message) {
  // insert reports false for a key already seen, so only the first message for a key is added.
  if (state.reported_limitations.insert(std::move(key)).second)
    add_warning(warnings, model::WarningKind::UnsupportedElement, std::move(message));
}

// Uses reported_inferences, a set apart from reported_limitations, so the same key may warn once
// in each kind.
void report_heuristic_inference(WalkState& state, std::vector<model::Warning>& warnings,
                                std::string key, std::string message) {
  if (state.reported_inferences.insert(std::move(key)).second)
    add_warning(warnings, model::WarningKind::HeuristicInference, std::move(message));
}

}  // namespace kivo::formats::html
