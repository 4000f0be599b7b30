/*
 * Decodes WordprocessingML packages. metadata() opens the ZIP archive, finds the main part and
 * estimates a page count from docProps/app.xml and a scan of the main part, without walking any
 * story. decode_package() also parses relationships, styles, numbering and media, walks the body
 * and then the secondary stories into primitives, places pictures, and appends summary and
 * pagination warnings. The body walk's page index, vertical position and emission counter are
 * passed by reference, and the counter carries on into the secondary parts. A single
 * DocxPackageIssueCounts collects problems from every reader so they can be summarised at the end.
 */
#include "formats/docx/docx_decoder.hpp"

#include <array>

#include "formats/docx/body/events.hpp"
#include "formats/docx/decode/package.hpp"
#include "formats/docx/decode/pictures.hpp"
#include "formats/docx/decode/pagination.hpp"
#include "formats/docx/numbering.hpp"
#include "formats/docx/rels.hpp"
#include "formats/docx/styles.hpp"
#include "formats/opc/encrypted_package.hpp"
#include "model/number_text.hpp"
#include "model/repeated_warnings.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::docx {

namespace {

using model::str_cat;
using model::Warning;
using model::WarningKind;

// supported_extensions returns a span over this array; because it is a namespace-scope constexpr
// object, the span stays valid for the life of the program.
constexpr std::array<std::string_view, 2> kExtensions = {"docx", "docm"};
// Tried first; the second name is used only when this entry cannot be located or opened.
constexpr std::string_view kMainPart = "word/document.xml";
constexpr std::string_view kAlternateMainPart = "word/document2.xml";

// Both decode paths build the result here. The encrypted and text_extraction_allowed fields are
// set for a readable package, and metadata() overrides them for an encrypted one.
model::DocumentMetadata make_metadata(size_t file_size, const decode::PageCountDecision& pages) {
  model::DocumentMetadata metadata;
  metadata.format = model::DocumentFormat::Docx;
  metadata.file_size = file_size;
  metadata.page_count = pages.page_count;
  metadata.pagination = pages.provenance;
  metadata.encrypted = false;
  metadata.text_extraction_allowed = true;
  return metadata;
}

// Finding the entry is not enough: it must also open raw. Otherwise resolve_document_path moves on
// to the alternate part instead of returning a name that would fail later.
bool can_open(zip::ZipArchive& archive, std::string_view name) {
  const std::optional<uint64_t> index = archive.locate(name);
  return index && archive.can_open_raw(*index);
}

// The opened archive and the name of its main part.
struct Package {
  zip::ZipArchive archive;
  std::string main_part;
};

// The encryption check runs before the ZIP open, so an encrypted package is reported as encrypted
// rather than as a ZIP error.
Result<Package> open_package(std::span<const std::byte> bytes) {
  if (opc::is_encrypted_package(bytes))
    return DazError::encrypted();
  zip::ZipResult<zip::ZipArchive> opened = zip::ZipArchive::open(bytes);
  if (!opened.ok())
    return DazError::zip(opened.error().description);
  // main_part stays empty until resolve_document_path succeeds. The archive is moved into the
  // Package so the returned value owns it.
  Package package{std::move(opened).value(), {}};
  std::optional<std::string> main_part = resolve_document_path(package.archive);
  // The error names word/document.xml even when the alternate part is missing too.
  if (!main_part)
    return DazError::missing_part(std::string(kMainPart));
  package.main_part = std::move(*main_part);
  return package;
}

// docProps/app.xml's page count; a malformed part warns and counts.
std::optional<uint32_t> app_page_count(zip::ZipArchive& archive, std::vector<Warning>& warnings,
                                       types::DocxPackageIssueCounts& counts) {
  // When there is no error, app.pages is returned as it is, and it may itself be empty.
  rels::AppPageCount app = rels::read_app_page_count(archive);
  if (!app.error)
    return app.pages;
  // Saturating, so that many failures can never wrap the counter back to 0.
  counts.malformed_auxiliary_xml =
      model::saturating_add<uint32_t>(counts.malformed_auxiliary_xml, 1);
  warnings.push_back(Warning{std::move(*app.error), std::nullopt, WarningKind::MalformedContent});
  return std::nullopt;
}

// Fills the rendered-marker count and returns the explicit-break count of the main part; on
// ill-formed XML warns and gives neither.
std::optional<uint32_t> scan_page_breaks(std::span<const std::byte> part, std::string_view path,
                                         decode::PageCountSources& sources,
                                         std::vector<Warning>& warnings) {
  // On success only, the rendered count goes into sources and the explicit count is returned, so
  // the caller can still prefer the walk's page index for the explicit source.
  Result<types::DocumentPageCounts> scan = rels::parse_document_page_counts(part);
  if (scan) {
    sources.rendered = scan->rendered_marker_pages;
    return scan->explicit_break_pages;
  }
  // An XML error gives its bare detail. Any other error kind falls back to its full message.
  const auto* xml_error = scan.error().get_if<DazError::Xml>();
  warnings.push_back(Warning{str_cat("Failed to parse pagination markers in ", path, ": ",
                                     xml_error ? xml_error->detail : scan.error().message()),
                             std::nullopt, WarningKind::MalformedContent});
  return std::nullopt;
}

// The decision from the sources, raised to the pages the primitives reach (secondary stories may
// break pages of their own).
decode::PageCountDecision decide_decoded_page_count(
    const decode::PageCountSources& sources, const std::vector<model::Primitive>& primitives) {
  decode::PageCountDecision decision = decode::decide_page_count(sources);
  // Page indices are 0-based, so the number of pages reached is the highest index plus 1. For
  // example, if a footer primitive sits on page index 3 and the decision says 2, the count becomes
  // 4.
  uint32_t span = 0;
  // saturating_add keeps an index of UINT32_MAX from wrapping to 0 and hiding that page.
  for (const model::Primitive& primitive : primitives)
    span = std::max(span, model::saturating_add<uint32_t>(primitive.page, 1));
  // The count is only ever raised, never lowered. When it is raised, the basis is marked as
  // explicit breaks, because the reach came from the walk.
  if (span > decision.page_count) {
    decision.page_count = span;
    decision.provenance = {model::ValueOrigin::Estimated, model::PaginationBasis::ExplicitBreaks};
  }
  return decision;
}

}  // namespace

std::span<const std::string_view> DocxDecoder::supported_extensions() const noexcept {
  return kExtensions;
}

// Checks the candidates in declaration order and returns the first that can be opened.
std::optional<std::string> resolve_document_path(zip::ZipArchive& archive) {
  for (std::string_view candidate : {kMainPart, kAlternateMainPart}) {
    if (can_open(archive, candidate))
      return std::string(candidate);
  }
  return std::nullopt;
}

void append_docx_package_infrastructure_summaries(std::vector<Warning>& warnings,
                                                  const types::DocxPackageIssueCounts& counts) {
  struct Summary {
    uint32_t count;
    std::string_view before;
    std::string_view after;
    WarningKind kind;
  };
  // Each entry pairs a counter with the text placed before and after its number, so the message
  // reads, for example, "DOCX package contains 2 missing media payloads referenced by relationship
  // parts".
  const std::array<Summary, 7> summaries = {{
      {counts.missing_media_payloads, "DOCX package contains ",
       " missing media payloads referenced by relationship parts", WarningKind::MissingMedia},
      {counts.missing_abstract_numbering, "DOCX numbering.xml contains ",
       " numbering definitions referencing missing abstract numbering entries",
       WarningKind::PartialExtraction},
      {counts.malformed_relationship_parts, "DOCX package contains ",
       " malformed relationship parts under word/_rels/", WarningKind::MalformedContent},
      {counts.unresolved_style_references, "DOCX styles.xml contains ",
       " unresolved style references in inheritance chains", WarningKind::UnresolvedStyle},
      {counts.style_depth_exceeded, "DOCX styles.xml contains ",
       " style inheritance chains exceeding the recursion limit", WarningKind::UnresolvedStyle},
      {counts.malformed_auxiliary_xml, "DOCX package contains ",
       " malformed auxiliary XML files among styles.xml, numbering.xml, or docProps/app.xml",
       WarningKind::MalformedContent},
      {counts.malformed_secondary_stories, "DOCX package contains ",
       " malformed secondary story XML parts; inspect story-level XML parse warnings for detail",
       WarningKind::UnexpectedStructure},
  }};
  for (const Summary& summary : summaries) {
    // A counter of 0 or 1 adds nothing here. The test below shows a single malformed relationship
    // part keeping only its own parse warning.
    if (summary.count >= 2) {
      warnings.push_back(
          Warning{str_cat(summary.before, std::to_string(summary.count), summary.after),
                  std::nullopt, summary.kind});
    }
  }
}

Result<model::DocumentMetadata> DocxDecoder::metadata(std::span<const std::byte> bytes) const {
  // An encrypted package returns metadata instead of an error. The page count is whatever a
  // default PageCountDecision holds.
  if (opc::is_encrypted_package(bytes)) {
    // A password-protected document: reported as encrypted, as for a PDF.
    model::DocumentMetadata metadata = make_metadata(bytes.size(), decode::PageCountDecision{});
    metadata.encrypted = true;
    metadata.text_extraction_allowed = false;
    return metadata;
  }
  zip::ZipResult<zip::ZipArchive> opened = zip::ZipArchive::open(bytes);
  if (!opened.ok())
    return DazError::zip(opened.error().description);
  zip::ZipArchive& archive = opened.value();
  const std::optional<std::string> main_part = resolve_document_path(archive);
  if (!main_part)
    return DazError::unsupported_format(str_cat("ZIP archive does not contain ", kMainPart));
  // Failures are swallowed here: an unreadable app.xml or main part, or ill-formed XML, only
  // leaves that source empty, because metadata() has no warning list to report into.
  decode::PageCountSources sources;
  sources.app = rels::read_app_page_count(archive).pages;
  // Only the scan runs, not the body walk. Explicit pages therefore come from the scan alone,
  // whereas decode prefers the walk's page index.
  if (Result<std::vector<std::byte>> part = rels::read_zip_entry(archive, *main_part)) {
    if (Result<types::DocumentPageCounts> scan = rels::parse_document_page_counts(part.value())) {
      sources.rendered = scan->rendered_marker_pages;
      sources.explicit_pages = scan->explicit_break_pages;
    }
  }
  return make_metadata(bytes.size(), decode::decide_page_count(sources));
}

// The owned vector is viewed as a span, so all three public entry points share decode_package.
Result<model::DecodeResult> DocxDecoder::decode(std::vector<std::byte> bytes) const {
  return decode_package(bytes, true);
}

Result<model::DecodeResult> DocxDecoder::decode_borrowed(std::span<const std::byte> bytes) const {
  return decode_package(bytes, true);
}

// With false, place_pictures lists the images without inflating their bytes.
Result<model::DecodeResult> DocxDecoder::decode_borrowed_without_image_bytes(
    std::span<const std::byte> bytes) const {
  return decode_package(bytes, false);
}

Result<model::DecodeResult> DocxDecoder::decode_package(std::span<const std::byte> bytes,
                                                        bool image_bytes) const {
  Result<Package> opened = open_package(bytes);
  if (!opened)
    return opened.error();
  zip::ZipArchive& archive = opened->archive;
  const std::string& main_part = opened->main_part;

  model::DecodeResult result;
  std::vector<Warning>& warnings = result.warnings;
  types::DocxPackageIssueCounts counts;
  // The relationship part is derived from the resolved main part, so word/document2.xml reads
  // word/_rels/document2.xml.rels, as the test below checks.
  const types::RelationshipMap relationships =
      rels::parse_rels(archive, rels::relationship_part_path(main_part), warnings, true, counts);
  // Styles, numbering, relationships and media are parsed before any story, because the body and
  // the secondary parts all resolve against them.
  const types::StyleMap styles = styles::parse_styles(archive, warnings, counts);
  const types::NumberingMap numbering = numbering::parse_numbering(archive, warnings, counts);
  const types::MediaMap media =
      rels::collect_media(archive, main_part, relationships, warnings, counts);
  decode::PageCountSources sources;
  // Read before the main part, so a malformed app.xml is warned about and counted even when the
  // body is missing.
  sources.app = app_page_count(archive, warnings, counts);

  // A main part that cannot be read (a CRC error, over the size limit) leaves the document
  // without its body: the decode goes on, so every query answers from what is left and the
  // warnings say why, and the failure is not met again by the next query.
  Result<std::vector<std::byte>> part = rels::read_zip_entry(archive, main_part);
  std::optional<uint32_t> scanned_explicit;
  // Shared by the body walk and the secondary parts. The emission counter continues across both,
  // while page and y are advanced only by the body walk.
  model::Chunked<model::Primitive> primitives;
  std::vector<types::PictureSource> pictures;
  uint64_t emission_counter = 0;
  uint32_t page = 0;
  float y = 0.0f;
  if (part) {
    // The scan runs on the same bytes before the walk. Its explicit count is kept only as a
    // fallback, and its rendered count goes straight into sources.
    scanned_explicit = scan_page_breaks(part.value(), main_part, sources, warnings);
    body::parse_body_xml(part.value(), styles, numbering, relationships, media, primitives,
                         emission_counter, page, y, warnings, body::StoryKind::Body, &pictures);
    // Replaces the main part's bytes with an empty vector once they are no longer needed, so the
    // buffer is not kept through the secondary parts and pictures.
    part = std::vector<std::byte>{};
  } else {
    warnings.push_back(Warning{
        str_cat("Main document part ", main_part,
                " could not be read; the document body is missing: ", part.error().message()),
        std::nullopt, WarningKind::MissingPart});
  }
  // Runs even when the body is missing, which is how the footer in the unreadable-part test still
  // yields a primitive.
  decode::process_secondary_parts(archive, main_part, relationships, styles, numbering, primitives,
                                  emission_counter, warnings, counts, &pictures);
  // Pictures are placed against the finished primitive list, so place_pictures sees the primitives
  // from every story.
  result.primitives = std::move(primitives).take();
  // The pictures come after every story, so the text never pays for them.
  result.images =
      decode::place_pictures(archive, pictures, result.primitives, warnings, image_bytes);
  // Appended after the secondary parts, because they may still raise counters such as
  // malformed_secondary_stories.
  append_docx_package_infrastructure_summaries(warnings, counts);

  // The walk's page index wins once it has moved off 0. For example, three page breaks end on
  // index 3 and give 4 explicit pages. If it stays at 0, the scan's count is used, which covers a
  // break the walk does not count.
  sources.explicit_pages = page >= 1
                               ? std::optional<uint32_t>(model::saturating_add<uint32_t>(page, 1))
                               : scanned_explicit;
  const decode::PageCountDecision decision = decide_decoded_page_count(sources, result.primitives);
  if (std::optional<std::string> warning = decode::docx_pagination_warning(decision, sources))
    warnings.push_back(
        Warning{std::move(*warning), std::nullopt, WarningKind::ApproximatePagination});

  // Runs last, so the summaries and the pagination warning take part in the folding too.
  model::fold_repeated_warnings(warnings, model::kRepeatedWarningElements);
  result.metadata = make_metadata(bytes.size(), decision);
  return result;
}

}  // namespace kivo::formats::docx
