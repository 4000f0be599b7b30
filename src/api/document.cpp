#include "api/document.hpp"

#include "api/format.hpp"
#include "api/readers.hpp"
#include "api/text_units.hpp"
#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/metadata.hpp"
#include "model/number_text.hpp"
#include "output/json/render.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace kivo::api::document {
namespace {

DazError last_io_error() {
  return DazError::io(std::error_code(errno, std::system_category()));
}

// Reads a whole regular file; the descriptor is closed on every path. Anything else is refused
// before reading: a device such as /dev/zero never ends, and a FIFO without a writer would block
// (hence the non-blocking open, which a regular file ignores).
Result<OwnedBytes> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return last_io_error();
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return last_io_error();
  }
  if (S_ISDIR(info.st_mode)) {
    return DazError::io(std::error_code(EISDIR, std::system_category()));
  }
  if (!S_ISREG(info.st_mode)) {
    return DazError::io("not a regular file");
  }
  // Read straight into a buffer of the file's size, which the read alone fills (no zero fill
  // first); what follows (a file that grew meanwhile) comes through a small chunk and is appended,
  // and the buffer is cut to what was read.
  OwnedBytes bytes =
      OwnedBytes::for_overwrite(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
  size_t filled = 0;
  std::vector<std::byte> grown;
  std::byte chunk[1 << 12];
  while (true) {
    const bool in_place = filled < bytes.size();
    std::byte* into = in_place ? bytes.data() + filled : chunk;
    const size_t room = in_place ? bytes.size() - filled : sizeof chunk;
    ssize_t got = ::read(fd, into, room);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return last_io_error();
    }
    if (got == 0)
      break;
    if (!in_place)
      grown.insert(grown.end(), chunk, chunk + got);
    else
      filled += static_cast<size_t>(got);
  }
  bytes.shrink_to(filled);
  if (!grown.empty())
    bytes.append(grown);
  return bytes;
}

// The final component's text after its last dot; none when the component is missing, is "." or
// "..", or has its only dot first. A component ending in a dot has the empty extension.
std::optional<std::string> path_extension(std::string_view path) {
  const std::filesystem::path fs_path(path);
  const std::string name = fs_path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return std::nullopt;
  }
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return std::nullopt;
  }
  return name.substr(dot + 1);
}

// The receiver that hands `run` a copy of each finished primitive, taking the per-character boxes
// out of the reader's primitive into the copy: the engine is their only reader, so they are freed
// page by page and the decode result keeps the text without them.
model::FinishedPrimitives feeding(structure::engine::StructureEngine::Run& run) {
  return [&run](std::span<model::Primitive> finished) {
    for (model::Primitive& primitive : finished) {
      model::PrimitiveKind::Text* text = primitive.text();
      if (text == nullptr || !text->char_positions) {
        run.add(primitive);
        continue;
      }
      model::OutOfLine<std::vector<model::CharPosition>> boxes = std::move(text->char_positions);
      text->char_positions.reset();
      model::Primitive copy = primitive;
      copy.text()->char_positions = std::move(boxes);
      run.add(std::move(copy));
    }
  };
}

// The receiver of a pass whose primitives nobody structures: it drops the per-character boxes.
void dropping_char_positions(std::span<model::Primitive> finished) {
  for (model::Primitive& primitive : finished) {
    if (model::PrimitiveKind::Text* text = primitive.text())
      text->char_positions.reset();
  }
}

}  // namespace

DocumentInner::DocumentInner(OwnedBytes bytes, model::DocumentMetadata metadata,
                             model::DocumentFormat format, bool title_deferred)
    : bytes_(std::move(bytes)),
      metadata_(std::move(metadata)),
      format_(format),
      title_deferred_(title_deferred) {}

DocumentInner::DocumentInner(OwnedBytes bytes, model::DocumentMetadata facts,
                             model::DocumentFormat format,
                             std::unique_ptr<const formats::pdf::engine::Document> pdf)
    : bytes_(std::move(bytes)),
      metadata_(std::move(facts)),
      format_(format),
      pdf_(std::move(pdf)) {}

DocumentInner::~DocumentInner() = default;

const model::DocumentMetadata& DocumentInner::metadata() const {
  if (pdf_ == nullptr && !title_deferred_) {
    return metadata_;
  }
  if (const model::DocumentMetadata* full = full_metadata_.get()) {
    return *full;
  }
  model::DocumentMetadata full = metadata_;
  if (pdf_ != nullptr)
    formats::pdf::metadata::add_pages(*pdf_, full);
  if (title_deferred_)
    full.title = title();
  return full_metadata_.set_if_empty(std::move(full));
}

const std::optional<std::string>& DocumentInner::title() const {
  if (!title_deferred_) {
    return metadata_.title;
  }
  if (const std::optional<std::string>* cached = title_cache_.get()) {
    return *cached;
  }
  std::optional<std::string> title;
  if (const model::DecodeResult* decoded = decode_cache_.get()) {
    title = decoded->metadata.title;
  } else if (auto decoder = decoder_for(format_)) {
    if (auto read = decoder.value()->metadata(bytes_)) {
      title = std::move(read.value().title);
    }
  }
  return title_cache_.set_if_empty(std::move(title));
}

// The pages of a document other than a PDF are known from its opening (facts()).
uint32_t DocumentInner::page_count() const {
  if (pdf_ == nullptr) {
    return metadata_.page_count;
  }
  if (full_metadata_.get() != nullptr) {
    return metadata().page_count;
  }
  return model::saturating_narrow<uint32_t>(pdf_->page_count());
}

bool DocumentInner::has_page(uint64_t number) const {
  if (number == 0) {
    return false;
  }
  if (pdf_ == nullptr || full_metadata_.get() != nullptr) {
    return number <= (pdf_ == nullptr ? metadata_ : metadata()).page_count;
  }
  // The page count is narrowed to 32 bits: pages beyond that are not numbered.
  return number <= std::numeric_limits<uint32_t>::max() &&
         pdf_->has_page(static_cast<size_t>(number - 1));
}

std::optional<model::PageDimensions> DocumentInner::page_dimensions(size_t index) const {
  if (pdf_ == nullptr || full_metadata_.get() != nullptr) {
    const std::vector<model::PageDimensions>& all =
        (pdf_ == nullptr ? metadata_ : metadata()).page_dimensions;
    return index < all.size() ? std::optional<model::PageDimensions>(all[index]) : std::nullopt;
  }
  if (!pdf_->has_page(index)) {
    return std::nullopt;
  }
  std::vector<model::Warning> discarded;
  return formats::pdf::metadata::extract_page_dims(*pdf_, index, discarded);
}

Result<const model::DecodeResult*> DocumentInner::decode() const {
  if (const model::DecodeResult* cached = decode_cache_.get()) {
    return cached;
  }
  auto decoder = decoder_for(format_);
  if (!decoder) {
    return std::move(decoder).error();
  }
  if (decoder.value()->hands_on_by_page()) {
    auto structured = decode_and_structure();
    if (!structured) {
      return std::move(structured).error();
    }
    return decode_cache_.get();
  }
  auto decoded = decoder.value()->decode_borrowed_without_image_bytes(bytes_);
  if (!decoded) {
    return std::move(decoded).error();
  }
  return &decode_cache_.set_if_empty(std::move(decoded).value());
}

namespace {

// The warnings of `found` whose messages `known` does not hold, in order.
std::vector<model::Warning> warnings_beyond(const std::vector<model::Warning>& found,
                                            const std::vector<model::Warning>& known) {
  std::unordered_set<std::string_view> known_messages;
  known_messages.reserve(known.size());
  for (const model::Warning& warning : known) {
    known_messages.insert(warning.message);
  }
  std::vector<model::Warning> beyond;
  for (const model::Warning& warning : found) {
    if (!known_messages.contains(warning.message)) {
      beyond.push_back(warning);
    }
  }
  return beyond;
}

}  // namespace

const std::vector<model::Warning>* DocumentInner::image_warnings() const {
  const ImagePass* pass = images_cache_.get();
  return pass != nullptr ? &pass->warnings : nullptr;
}

Result<std::span<const model::ExtractedImage>> DocumentInner::images() const {
  if (const auto* cached = images_cache_.get()) {
    return std::span<const model::ExtractedImage>(cached->images);
  }
  auto decoder = decoder_for(format_);
  if (!decoder) {
    return std::move(decoder).error();
  }
  const model::DecodeResult* decoded = decode_cache_.get();
  if (decoded != nullptr && (!decoder.value()->defers_image_bytes() || decoded->images.empty())) {
    return std::span<const model::ExtractedImage>(decoded->images);
  }
  if (decoded == nullptr && !decoder.value()->defers_image_bytes()) {
    auto plain = decode();
    if (!plain) {
      return std::move(plain).error();
    }
    return std::span<const model::ExtractedImage>(plain.value()->images);
  }
  // The images' own pass: the decode with the bytes kept. Its bytes can be a large part of what
  // the document holds, so callers take turns and the later ones find the cache filled.
  std::lock_guard pass_turn(images_mutex_);
  if (const auto* cached = images_cache_.get()) {
    return std::span<const model::ExtractedImage>(cached->images);
  }
  decoded = decode_cache_.get();
  // When nothing was decoded yet it decodes and structures as decode() does, filling both caches
  // (the images listed without their bytes, as decode() lists them); otherwise its primitives just
  // lose their boxes as it goes.
  const structure::engine::StructureEngine engine = document_structure_engine();
  std::optional<structure::engine::StructureEngine::Run> run;
  if (decoded == nullptr) {
    run.emplace(engine);
  }
  auto full = decoder.value()->decode_borrowed_handing_on(
      bytes_, run ? feeding(*run) : model::FinishedPrimitives(&dropping_char_positions));
  if (!full) {
    return std::move(full).error();
  }
  ImagePass pass{std::move(full.value().images), {}};
  if (decoded != nullptr) {
    pass.warnings = warnings_beyond(full.value().warnings, decoded->warnings);
  } else {
    full.value().primitives.shrink_to_fit();
    full.value().images.reserve(pass.images.size());
    for (const model::ExtractedImage& image : pass.images) {
      model::ExtractedImage listed;
      listed.alt_text = image.alt_text;
      listed.bbox = image.bbox;
      listed.page = image.page;
      listed.format = image.format;
      full.value().images.push_back(std::move(listed));
    }
    std::vector<model::Warning> pass_warnings = full.value().warnings;
    // The structure is stored before the decode that lost its boxes to it (see structure()).
    structure_cache_.set_if_empty(
        std::move(*run).finish(full.value().metadata, full.value().warnings));
    const model::DecodeResult& kept = decode_cache_.set_if_empty(std::move(full).value());
    // Another caller's decode may have been kept in its place.
    pass.warnings = warnings_beyond(pass_warnings, kept.warnings);
  }
  return std::span<const model::ExtractedImage>(images_cache_.set_if_empty(std::move(pass)).images);
}

Result<std::span<const links::Link>> DocumentInner::links() const {
  if (const auto* cached = links_cache_.get()) {
    return std::span<const links::Link>(*cached);
  }
  auto decoded = decode();
  if (!decoded) {
    return std::move(decoded).error();
  }
  return std::span<const links::Link>(
      links_cache_.set_if_empty(links::collect_links(decoded.value()->primitives)));
}

Result<const JsonText*> DocumentInner::json_text() const {
  if (const JsonText* cached = json_cache_.get()) {
    return cached;
  }
  auto structured = structure();
  if (!structured) {
    return std::move(structured).error();
  }
  const auto& result = *structured.value();
  JsonText serialised;
  try {
    serialised.text = output::json::render_text(result.metadata, result.root, result.warnings);
  } catch (const nlohmann::json::exception& failure) {
    serialised.text.clear();
    serialised.failure = failure.what();
  }
  return &json_cache_.set_if_empty(std::move(serialised));
}

Result<const structure::engine::StructureResult*> DocumentInner::structure() const {
  if (const auto* cached = structure_cache_.get()) {
    return cached;
  }
  // A decode stored without the characters' boxes (the engine took them as it built the
  // structure) is stored after that structure, so a decode found here without a structure still
  // has its boxes: structuring it gives what structuring it alongside would have.
  if (const model::DecodeResult* decoded = decode_cache_.get()) {
    return &structure_cache_.set_if_empty(run_structure_engine(*decoded));
  }
  return decode_and_structure();
}

Result<const structure::engine::StructureResult*> DocumentInner::decode_and_structure() const {
  auto decoder = decoder_for(format_);
  if (!decoder) {
    return std::move(decoder).error();
  }
  const structure::engine::StructureEngine engine = document_structure_engine();
  if (!decoder.value()->hands_on_by_page()) {
    // A reader that hands its primitives on only at the end: the engine reads them where they lie,
    // and both results are cached once the tree is built.
    auto decoded = decoder.value()->decode_borrowed_without_image_bytes(bytes_);
    if (!decoded) {
      return std::move(decoded).error();
    }
    decoded.value().primitives.shrink_to_fit();
    structure::engine::StructureResult result = engine.structure_in_place(decoded.value());
    result.root.children.shrink_to_fit();
    dropping_char_positions(decoded.value().primitives);
    const structure::engine::StructureResult& kept =
        structure_cache_.set_if_empty(std::move(result));
    decode_cache_.set_if_empty(std::move(decoded).value());
    return &kept;
  }
  // The engine gets each page as the reader finishes it (see feeding()).
  structure::engine::StructureEngine::Run run(engine);
  const model::FinishedPrimitives hand_on = feeding(run);
  auto decoded = decodes_layout_pages() ? decode_with_layout_pages(&hand_on)
                                        : decoder.value()->decode_handing_on(bytes_, hand_on);
  if (!decoded) {
    return std::move(decoded).error();
  }
  // Readers reserve room for a typical page count; the cache keeps only what was used.
  decoded.value().primitives.shrink_to_fit();
  structure::engine::StructureResult result =
      std::move(run).finish(decoded.value().metadata, decoded.value().warnings);
  result.root.children.shrink_to_fit();
  // The structure is stored before the decode that lost its boxes to it (see structure()).
  const structure::engine::StructureResult& kept = structure_cache_.set_if_empty(std::move(result));
  decode_cache_.set_if_empty(std::move(decoded).value());
  return &kept;
}

const PageTextMap& DocumentInner::text_by_page() const {
  if (const PageTextMap* cached = text_cache_.get()) {
    return *cached;
  }
  return text_cache_.set_if_empty(render_by_page(false));
}

const PageTextMap& DocumentInner::markdown_by_page() const {
  if (const PageTextMap* cached = markdown_cache_.get()) {
    return *cached;
  }
  return markdown_cache_.set_if_empty(render_by_page(true));
}

Result<Document> Document::open(std::string_view path) {
  auto bytes = read_file(std::string(path));
  if (!bytes) {
    return std::move(bytes).error();
  }
  auto detected = format::detect_format(bytes.value());
  if (detected) {
    return from_bytes_with_format(std::move(bytes).value(), detected.value());
  }
  std::optional<std::string> extension = path_extension(path);
  if (!extension) {
    return std::move(detected).error();
  }
  auto by_extension = format::format_from_extension(*extension);
  if (!by_extension) {
    return std::move(by_extension).error();
  }
  return from_bytes_with_format(std::move(bytes).value(), by_extension.value());
}

Result<Document> Document::open_bytes(std::vector<std::byte> bytes,
                                      std::optional<model::DocumentFormat> format) {
  if (format) {
    return from_bytes_with_format(std::move(bytes), *format);
  }
  auto detected = format::detect_format(bytes);
  if (!detected) {
    return std::move(detected).error();
  }
  return from_bytes_with_format(std::move(bytes), detected.value());
}

Result<Document> Document::from_bytes_with_format(OwnedBytes bytes,
                                                  model::DocumentFormat format) {
  auto decoder = decoder_for(format);
  if (!decoder) {
    return std::move(decoder).error();
  }
  if (format == model::DocumentFormat::Pdf) {
    return open_pdf(std::move(bytes));
  }
  // A reader that must read the whole document for its title opens without it (title()).
  const bool title_deferred = decoder.value()->reads_everything_for_title();
  auto metadata = title_deferred ? decoder.value()->metadata_without_title(bytes)
                                 : decoder.value()->metadata(bytes);
  if (!metadata) {
    return std::move(metadata).error();
  }
  if (metadata->encrypted && !metadata->text_extraction_allowed) {
    return DazError::encrypted();
  }
  return Document(std::make_shared<const DocumentInner>(
      std::move(bytes), std::move(metadata).value(), format, title_deferred));
}

// The PDF reader's metadata operation, with the page tree left for when the pages are asked for:
// the document stays open for the page queries.
Result<Document> Document::open_pdf(OwnedBytes bytes) {
  // The engine reads the bytes in place; moving them into the record keeps their buffer.
  auto opened = formats::pdf::engine::Document::open_borrowed(bytes);
  if (!opened) {
    return formats::pdf::metadata::open_failure(opened.error());
  }
  auto pdf = std::make_unique<const formats::pdf::engine::Document>(std::move(opened).value());
  model::DocumentMetadata facts = formats::pdf::metadata::document_facts(*pdf, bytes.size());
  if (facts.encrypted && !facts.text_extraction_allowed) {
    return DazError::encrypted();
  }
  return Document(std::make_shared<const DocumentInner>(
      std::move(bytes), std::move(facts), model::DocumentFormat::Pdf, std::move(pdf)));
}

std::string Document::text() const {
  return join_pages(inner_->text_by_page());
}

std::string Document::markdown() const {
  return join_pages(inner_->markdown_by_page());
}

std::vector<search::SearchHit> Document::search(std::string_view query) const {
  return search::search_all(inner_->text_by_page(), query);
}

std::vector<chunks::Chunk> Document::chunks_by_page() const {
  return chunks::chunks_by_page(inner_->text_by_page());
}

std::vector<links::Link> Document::links() const {
  auto found = inner_->links();
  return found ? std::vector<links::Link>(found.value().begin(), found.value().end())
               : std::vector<links::Link>();
}

size_t Document::link_count() const {
  auto found = inner_->links();
  return found ? found.value().size() : 0;
}

std::span<const model::ExtractedImage> Document::images() const {
  auto images = inner_->images();
  return images ? images.value() : std::span<const model::ExtractedImage>();
}

size_t Document::image_count() const {
  auto decoded = inner_->decode();
  return decoded ? decoded.value()->images.size() : 0;
}

std::vector<tables::Table> Document::tables() const {
  auto structured = inner_->structure();
  return structured ? tables::walk(structured.value()->root) : std::vector<tables::Table>();
}

Result<std::vector<outline::OutlineEntry>> Document::outline() const {
  auto structured = inner_->structure();
  if (!structured) {
    return std::move(structured).error();
  }
  return outline::walk(structured.value()->root);
}

Result<nlohmann::json> Document::to_json() const {
  auto structured = inner_->structure();
  if (!structured) {
    return std::move(structured).error();
  }
  const auto& result = *structured.value();
  return output::json::render(result.metadata, result.root, result.warnings);
}

Result<JsonText> Document::to_json_text_by_element(
    const std::function<void(std::string_view)>& element) const {
  auto structured = inner_->structure();
  if (!structured) {
    return std::move(structured).error();
  }
  const auto& result = *structured.value();
  JsonText rest;
  try {
    rest.text = output::json::render_text_by_element(result.metadata, result.root, result.warnings,
                                                     element);
  } catch (const nlohmann::json::exception& failure) {
    rest.text.clear();
    rest.failure = failure.what();
  }
  return rest;
}

processability::Processability Document::processability() const {
  const model::DocumentMetadata& facts = inner_->facts();
  if (facts.encrypted && !facts.text_extraction_allowed) {
    return processability::blocked(metadata(), processability::issue::Encrypted{});
  }
  // Structured first: an HTML page's title then comes from its decode, not another parse.
  auto structured = inner_->structure();
  const model::DocumentMetadata& meta = metadata();
  if (!structured) {
    return processability::blocked(meta, processability::issue::DecodeFailed{});
  }
  uint32_t pages_with_content = 0;
  for (const auto& [page, text] : inner_->text_by_page()) {
    pages_with_content += is_blank(text) ? 0 : 1;
  }
  const auto& result = *structured.value();
  const model::DecodeResult* decoded = inner_->decoded_if_ready();
  return processability::from_inputs(
      meta, result.warnings, model::saturating_narrow<uint32_t>(result.heuristic_pages.size()),
      pages_with_content, decoded != nullptr && decoded->undecodable_data);
}

std::vector<model::Warning> Document::warnings() const {
  auto decoded = inner_->decode();
  if (!decoded) {
    return {};
  }
  std::vector<model::Warning> warnings = decoded.value()->warnings;
  const std::size_t from_decode = warnings.size();
  for (const std::vector<model::Warning>* later :
       {inner_->render_warnings(), inner_->image_warnings()}) {
    if (later == nullptr) {
      continue;
    }
    for (const model::Warning& warning : *later) {
      const auto decoded_end = warnings.begin() + static_cast<std::ptrdiff_t>(from_decode);
      if (std::find(warnings.begin(), decoded_end, warning) == decoded_end) {
        warnings.push_back(warning);
      }
    }
  }
  return warnings;
}

std::string Document::debug_string() const {
  const model::DocumentMetadata& meta = inner_->facts();
  std::string title = "None";
  if (const std::optional<std::string>& known = inner_->title()) {
    title = "Some(\"" + *known + "\")";
  }
  return "Document { format: " + model::debug_string(format()) +
         ", page_count: " + std::to_string(inner_->page_count()) +
         ", file_size: " + std::to_string(meta.file_size) + ", title: " + title +
         ", encrypted: " + (meta.encrypted ? "true" : "false") + ", .. }";
}

std::string join_pages(const PageTextMap& pages) {
  std::string joined;
  bool first = true;
  for (const auto& [page, text] : pages) {
    if (!first) {
      joined += "\n\n";
    }
    joined += text;
    first = false;
  }
  return joined;
}

}  // namespace kivo::api::document
