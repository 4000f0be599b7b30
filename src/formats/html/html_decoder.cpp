/*
 * Implements the HTML decoder's operations on raw bytes. Each operation first rejects input that
 * is not valid UTF-8 and reports the first bad sequence with its byte offset. metadata and decode
 * then pass the text through BoundedSource, which trims excess attributes, drops excess formatting
 * and block start tags, and puts an empty comment before each form end tag, in that order, and
 * only then is the tree parsed. decode adds one TruncatedContent warning for each limit that
 * removed something, walks the DOM into primitives and folds repeated warnings. It then takes the
 * metadata (with the first title) from the same tree and the image list from the primitives.
 * metadata_without_title skips the parse entirely.
 */
#include "formats/html/html_decoder.hpp"

#include "formats/html/nesting.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/walker.hpp"
#include "model/str_cat.hpp"
#include "model/repeated_warnings.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::html {
namespace {

constexpr std::array<std::string_view, 3> kExtensions = {"html", "htm", "xhtml"};

std::string_view as_text(std::span<const std::byte> bytes) noexcept {
  // The bytes are viewed as chars, not copied. In decode the view points into the owned vector, so
  // every view derived from it stays valid for the whole call.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The UTF-8 check both operations start with.
std::optional<DazError> check_utf8(std::string_view text) {
  const auto error = model::first_utf8_error(text);
  if (!error)
    return std::nullopt;
  // A length of 0 means the input ends inside a sequence; otherwise `length` bytes starting at
  // valid_up_to are invalid. For example, "<p>\xE2\x82" gives "incomplete utf-8 byte sequence from
  // index 3".
  const std::string offset = std::to_string(error->valid_up_to);
  const std::string detail =
      error->length == 0
          ? model::str_cat("incomplete utf-8 byte sequence from index ", offset)
          : model::str_cat("invalid utf-8 sequence of ", std::to_string(error->length),
                           " bytes from index ", offset);
  return DazError::unsupported_format(model::str_cat("Invalid UTF-8 in HTML: ", detail));
}

// The first `title` element in document order, wherever it stands (any namespace).
const Node* find_title_element(const Node& root) {
  // Iterative depth-first walk: each stack entry is the unvisited rest of one sibling list, and an
  // element's children are pushed before its next sibling is taken, so the search follows document
  // order without recursion however deep the tree is.
  std::vector<std::span<Node* const>> stack{children_of(root)};
  if (tag_of(root) == GUMBO_TAG_TITLE)
    return &root;
  while (!stack.empty()) {
    std::span<Node* const>& siblings = stack.back();
    if (siblings.empty()) {
      stack.pop_back();
      continue;
    }
    const Node& node = *siblings.front();
    // The sibling list is advanced before push_back, because push_back may reallocate the stack
    // and leave the `siblings` reference dangling.
    siblings = siblings.subspan(1);
    if (!is_element(node))
      continue;
    if (tag_of(node) == GUMBO_TAG_TITLE)
      return &node;
    stack.push_back(children_of(node));
  }
  return nullptr;
}

// The text of every text node below the first `title`, trimmed; none when empty or absent.
std::optional<std::string> find_title(const HtmlTree& tree) {
  const Node* title = find_title_element(tree.root());
  if (title == nullptr)
    return std::nullopt;
  std::string text;
  // Same stack walk as find_title_element, but it descends into every element under the title and
  // concatenates text nodes in document order; other node kinds add nothing.
  std::vector<std::span<Node* const>> stack{children_of(*title)};
  while (!stack.empty()) {
    std::span<Node* const>& siblings = stack.back();
    if (siblings.empty()) {
      stack.pop_back();
      continue;
    }
    const Node& node = *siblings.front();
    siblings = siblings.subspan(1);
    if (is_text(node))
      text.append(text_of(node));
    else if (is_element(node))
      stack.push_back(children_of(node));
  }
  // Only the outer white space is trimmed, so "\n  A  \t B \n" becomes "A  \t B"; a title of only
  // white space counts as absent.
  const std::string_view trimmed = model::trim(text);
  if (trimmed.empty())
    return std::nullopt;
  return std::string(trimmed);
}

// The fields that need no parse. metadata_without_title returns exactly these, so it agrees with
// metadata in everything but the title.
model::DocumentMetadata metadata_without_title_of(std::size_t size_bytes) {
  model::DocumentMetadata metadata;
  metadata.format = model::DocumentFormat::Html;
  metadata.file_size = size_bytes;
  metadata.page_count = 1;
  metadata.pagination = {model::ValueOrigin::Synthetic, model::PaginationBasis::SingleLogicalPage};
  metadata.encrypted = false;
  metadata.text_extraction_allowed = true;
  return metadata;
}

model::DocumentMetadata metadata_of(const HtmlTree& tree, std::size_t size_bytes) {
  model::DocumentMetadata metadata = metadata_without_title_of(size_bytes);
  metadata.title = find_title(tree);
  return metadata;
}

// One ExtractedImage per Image primitive, in primitive order, carrying the primitive's bbox and
// page alongside the image payload.
std::vector<model::ExtractedImage> images_of(const std::vector<model::Primitive>& primitives) {
  std::vector<model::ExtractedImage> images;
  for (const model::Primitive& primitive : primitives) {
    const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>();
    if (image == nullptr)
      continue;
    images.push_back(model::ExtractedImage{image->data, image->alt_text, primitive.bbox,
                                           primitive.page, image->format});
  }
  return images;
}

// The text the parser reads: attributes past an element's first kMaxAttributes, formatting start
// tags past kMaxOpenFormatting open ones and block start tags past kMaxBlockNesting levels taken
// out; an empty comment before each form end tag (with_form_text_kept). Pinned in place (views
// into it).
struct BoundedSource {
  // Each optional holds its step's rewritten text only when that step changed something; `source`
  // views the last such string, or the input itself.
  std::optional<TrimmedAttributes> attributes;
  std::optional<DroppedTags> formatting;
  std::optional<DroppedTags> nesting;
  std::optional<std::string> form_ends;
  std::string_view source;

  // `source` is initialised after `attributes` because it is declared after it. Each later step
  // reads the previous step's output, so the order of the steps sets what each limit counts.
  explicit BoundedSource(std::string_view text)
      : attributes(without_excess_attributes(text)),
        source(attributes ? std::string_view(attributes->html) : text) {
    formatting = without_excess_formatting(source);
    if (formatting)
      source = formatting->html;
    nesting = without_excess_nesting(source);
    if (nesting)
      source = nesting->html;
    form_ends = with_form_text_kept(source);
    if (form_ends)
      source = *form_ends;
  }
  // Copying is deleted because `source` views this object's own strings; a copy would keep viewing
  // the original's.
  BoundedSource(const BoundedSource&) = delete;
  BoundedSource& operator=(const BoundedSource&) = delete;
};

}  // namespace

std::span<const std::string_view> HtmlDecoder::supported_extensions() const noexcept {
  return kExtensions;
}

Result<model::DocumentMetadata> HtmlDecoder::metadata(std::span<const std::byte> bytes) const {
  const std::string_view text = as_text(bytes);
  if (auto error = check_utf8(text))
    return std::move(*error);
  // `bounded` is declared before `tree`, so the text the tree was parsed from outlives the tree.
  const BoundedSource bounded(text);
  const HtmlTree tree(bounded.source);
  return metadata_of(tree, bytes.size());
}

Result<model::DocumentMetadata> HtmlDecoder::metadata_without_title(
    std::span<const std::byte> bytes) const {
  // No parse happens here, but the same UTF-8 check keeps the errors identical to those of
  // metadata.
  if (auto error = check_utf8(as_text(bytes)))
    return std::move(*error);
  return metadata_without_title_of(bytes.size());
}

Result<model::DecodeResult> HtmlDecoder::decode(std::vector<std::byte> bytes) const {
  const std::string_view text = as_text(bytes);
  if (auto error = check_utf8(text))
    return std::move(*error);
  const BoundedSource bounded(text);
  const HtmlTree tree(bounded.source);
  model::DecodeResult result;
  // These warnings come before the walk's own, one per bounding step, each with the count that
  // step reported.
  if (bounded.attributes) {
    result.warnings.push_back(model::Warning{
        model::str_cat("HTML elements with more than ", std::to_string(kMaxAttributes),
                       " attributes: ", std::to_string(bounded.attributes->elements),
                       "; their further attributes were not read"),
        0u, model::WarningKind::TruncatedContent});
  }
  if (bounded.formatting) {
    result.warnings.push_back(model::Warning{
        model::str_cat(
            "HTML formatting elements left open beyond ", std::to_string(kMaxOpenFormatting), ": ",
            std::to_string(bounded.formatting->tags), " start tags were not read (their text was)"),
        0u, model::WarningKind::TruncatedContent});
  }
  if (bounded.nesting) {
    result.warnings.push_back(model::Warning{
        model::str_cat("HTML blocks nest deeper than ", std::to_string(kMaxBlockNesting),
                       " levels: ", std::to_string(bounded.nesting->tags),
                       " start tags were not read (their text was)"),
        0u, model::WarningKind::TruncatedContent});
  }
  walk_dom(tree, result.primitives, result.warnings);
  model::fold_repeated_warnings(result.warnings, model::kRepeatedWarningElements);
  // Metadata reuses the tree already parsed; file_size is the raw input size, not the size of the
  // bounded source.
  result.metadata = metadata_of(tree, bytes.size());
  // Images are taken after the walk, so they follow the Image primitives one-to-one and in order.
  result.images = images_of(result.primitives);
  return result;
}

}  // namespace kivo::formats::html
