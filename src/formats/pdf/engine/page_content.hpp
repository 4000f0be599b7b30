#pragma once
// What one pass over a page's content stream yields: characters, spans, vector paths, the page's
// straight lines and rectangles, and images, in content order.
//
// Coordinates and units
// - Every position and box is in the page's PDF user space: the space of the page's content stream
//   before any /Rotate, /CropBox or /UserUnit is applied. Units are PDF points (1/72 inch at
//   UserUnit 1), x grows to the right and y grows UPWARD; the origin is wherever the file puts it
//   (usually the lower-left corner of the MediaBox, which may itself be offset).
// - A Box is (x, y) = its lower-left corner plus width and height, both >= 0, except in Drawing,
//   where a line keeps its direction: it runs from (x, y) to (x + width, y + height).
// - Angles are degrees, counter-clockwise, measured in user space (0 = left-to-right text).
// - Colours are RGB channels in 0..1 (converted from the painted colour space without ICC).
// Annotation rectangles read by Document::page_annotations are in the same space, so boxes from
// here and link rectangles compare directly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/object.hpp"

namespace kivo::formats::pdf::engine {

// Axis-aligned box: lower-left corner (x, y), width and height, user-space points, y up.
struct Box {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// A colour as red, green and blue channels in 0..1.
struct Rgb {
  float r = 0.0F;
  float g = 0.0F;
  float b = 0.0F;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::uint32_t kNoMarkedContent = 0xFFFFFFFFU;

// The marked-content context a character, path or image was painted in (innermost facts).
struct MarkedContent {
  std::optional<std::uint32_t> mcid;       // innermost /MCID of the BDC stack
  std::string tag;                         // tag of the innermost BMC/BDC
  bool artifact = false;                   // inside an /Artifact sequence
  std::string artifact_type;               // that artifact's /Type name ("Pagination", ...) or ""
  std::string artifact_subtype;            // that artifact's /Subtype name ("Header", ...) or ""
  std::optional<std::string> actual_text;  // innermost /ActualText, decoded to UTF-8
  friend bool operator==(const MarkedContent&, const MarkedContent&) = default;
};

// Work budget of one page, shared by the capture and the reader's own content-stream scans: the
// items one pass may handle (characters, paths, images; operators for a scan) and the Form
// XObjects it may run, all nesting levels together (repeated Do of nested forms otherwise grows
// exponentially with the depth).
// Characters count as shown (each byte of a shown string), whether or not they end up on the
// page, so one string of millions of characters drawn off the page is bounded too.
inline constexpr std::size_t kPageWorkItems = 2'000'000;
inline constexpr std::size_t kPageWorkForms = 10'000;
// Operators one capture pass may run, all content streams and forms of the page together: content
// that inflates to hundreds of MiB of operators drawing nothing stops here.
inline constexpr std::size_t kPageWorkOperators = 10'000'000;

// True when a marked-content tag is "Artifact" compared without regard to ASCII case.
bool is_artifact_tag(std::string_view tag);

// Facts of one font used on the page.
struct FontInfo {
  std::string
      name;  // /BaseFont as stored in the file (subset prefix kept), else the library's name
  std::uint16_t weight = 400;  // /FontDescriptor /FontWeight, else 700 for bold fonts, else 400
  bool bold = false;           // weight >= 600, /ForceBold, or the font program says bold
  bool italic = false;         // /Flags italic bit, or the font program says italic
  bool monospaced = false;
  // The width the font dictionary gives its space (the code or CID that reads U+0020), in ems;
  // 0 when it gives none.
  float space_width = 0.0F;
};

// One character as painted. A glyph that maps to several characters (a ligature) gives one
// TextChar per character, splitting the glyph's advance evenly. Glyphs drawn inside marked content
// with /ActualText give the characters of that text instead, laid over their boxes (the outermost
// sequence of a nest; glyphs drawing white space only keep their own).
struct TextChar {
  char32_t unicode = 0xFFFD;  // Unicode scalar value; unmapped or invalid values become U+FFFD
  double origin_x = 0.0;      // baseline origin of the glyph
  double origin_y = 0.0;
  Box box;                 // advance x (font ascender .. descender), axis-aligned
  float font_size = 0.0F;  // effective size in points (text size x matrices)
  float rotation = 0.0F;   // advance direction in degrees: the baseline's; -90 for vertical writing
  float advance = 0.0F;    // advance along the baseline, points
  std::uint32_t font = 0;  // index into PageContent::fonts
  std::optional<Rgb>
      fill;  // painted colour (stroke colour for stroke-only text); none if invisible
  std::uint32_t marked_content = kNoMarkedContent;  // index into PageContent::marked_contents
  bool invisible = false;  // render mode 3 (e.g. an OCR layer) or clip-only text
  // A glyph of vertical writing: it stands upright while its column runs down, where turned text
  // lies along its line. It stays so when the page is read turned.
  bool vertical_writing = false;
};

// A run of characters of one font, size, colour and marked-content context on one baseline, with
// no gap wider than a fifth of the font size. Spans never insert characters.
struct TextSpan {
  std::uint32_t first_char = 0;  // index into PageContent::chars
  std::uint32_t char_count = 0;
  std::string text;  // UTF-8 of its characters
  Box box;           // union of the character boxes
  float font_size = 0.0F;
  float rotation = 0.0F;
  std::uint32_t font = 0;
  std::optional<Rgb> fill;
  std::uint32_t marked_content = kNoMarkedContent;
  bool invisible = false;
};

// One painted path (S, s, f, F, f*, B, B*, b, b*). Clipping-only paths (W n) are not included.
struct PathRecord {
  Box box;                    // bounds of the path geometry (stroke width not added)
  float line_width = 0.0F;    // stroke width in points (0 when not stroked)
  std::optional<Rgb> stroke;  // present iff stroked
  std::optional<Rgb> fill;    // present iff filled
  bool even_odd = false;
  std::uint32_t marked_content = kNoMarkedContent;
};

// A straight line or an axis-aligned rectangle taken from a painted path: a two-point subpath
// is a line from (x, y) to (x + width, y + height); a `re` or a closed four-corner axis-aligned
// polygon is a rectangle with width, height >= 0.
struct Drawing {
  enum class Kind : std::uint8_t { Line, Rectangle };
  Kind kind = Kind::Line;
  Box box;
  float line_width = 0.0F;
  bool stroked = false;
  bool filled = false;
  std::optional<Rgb> stroke;
  std::optional<Rgb> fill;
  std::uint32_t path = 0;  // index of the PathRecord it came from
};

enum class ImageEncoding : std::uint8_t { Jpeg, Png };

// One image placement (XObject, inline image or stencil mask), in content order.
struct ImageRecord {
  Box box;                       // the placement's bounds in user space
  std::vector<std::byte> bytes;  // JPEG file as stored, or a PNG we encoded; empty without
                                 // CaptureOptions::image_bytes
  ImageEncoding encoding = ImageEncoding::Png;
  std::uint32_t width_px = 0;
  std::uint32_t height_px = 0;
  bool is_mask = false;  // stencil mask (painted in the fill colour); PNG gray, ink black
  std::uint32_t marked_content = kNoMarkedContent;
};

// What to capture; text and paths are cheap, decoding images is not.
struct CaptureOptions {
  bool text = true;
  bool paths = true;
  bool images = false;
  // With images: false decodes every image (one that cannot be decoded is still left out with
  // its warning) but keeps no bytes, sparing the PNG encoding for callers that only need to know
  // which images a page has.
  bool image_bytes = true;
  // False leaves PageContent::spans empty (the layout renderers read characters only).
  bool spans = true;
};

// The capture of one page. Records keep content order within each list.
// The most library messages kept for one page; the rest are counted, except those that say
// content was left unread, which are always kept.
inline constexpr std::size_t kMaxLibraryMessagesPerPage = 16;

// A library message saying that what followed was not read: "too many syntax errors; ignoring
// rest of page", "read error; treating as end of file".
bool says_content_left_unread(std::string_view message) noexcept;

struct PageContent {
  std::vector<TextChar> chars;
  std::vector<TextSpan> spans;
  std::vector<FontInfo> fonts;
  std::vector<MarkedContent> marked_contents;
  std::vector<PathRecord> paths;
  std::vector<Drawing> lines;
  std::vector<Drawing> rectangles;
  std::vector<ImageRecord> images;
  std::vector<std::string> warnings;  // recoverable problems (skipped image, broken font, ...)
  // What the library reported while reading the page (a syntax error in its content, a damaged
  // stream): each text once, in order, at most 16; library_messages_left_out counts the rest.
  // Texts differing only in their numbers are counted with the first: "... (and 3 more like it)".
  std::vector<std::string> library_messages;
  std::size_t library_messages_left_out = 0;
  // The page's content streams that cannot be loaded (references to objects lost or not streams).
  std::vector<Ref> lost_streams;
  std::size_t lost_stream_count = 0;  // may exceed lost_streams.size(), which keeps the first few

  // The characters a span expands into.
  std::span<const TextChar> chars_of(const TextSpan& span) const {
    return std::span<const TextChar>(chars).subspan(span.first_char, span.char_count);
  }
  // The marked-content context of a record, or nullptr.
  const MarkedContent* marked_content_of(std::uint32_t index) const {
    return index < marked_contents.size() ? &marked_contents[index] : nullptr;
  }
};

// Groups captured characters into spans (run after the capture; exposed for tests). A span ends
// at a gap wider than a fifth of an em, unless the gap is letter spacing (is_letter_spacing).
std::vector<TextSpan> group_spans(std::span<const TextChar> chars);

// The characters around a gap between `prev` and `next` along one line: the character before
// prev in its span and the one after next, 0 where there is none.
struct GapNeighbours {
  char32_t before_prev = 0;
  char32_t prev = 0;
  char32_t next = 0;
  char32_t after_next = 0;
};

// Letter spacing wider than a grouping's own gap limit (a heading set with tracking): a gap of at
// most half an em (gaps in ems) that matches, within 0.08 em, the gap before it (between
// before_prev and prev) or the gap after it (between next and after_next) is space between the
// letters of one word, not between words. Only gaps between letters or digits (or one of them and
// white space) are compared; a missing gap is NaN. Beside punctuation only the gap on the letter's
// side counts ("SUMMARY:"), and two marks of punctuation (a dot leader) are never letter-spaced.
bool is_letter_spacing(const GapNeighbours& chars, double gap_em, double before_em,
                       double after_em) noexcept;

}  // namespace kivo::formats::pdf::engine
