#include "formats/pdf/engine/document.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "formats/pdf/engine/content_capture.hpp"
#include "formats/pdf/engine/deep_arrays.hpp"
#include "formats/pdf/engine/object_numbers.hpp"
#include "formats/pdf/engine/session.hpp"
#include "formats/pdf/engine/stacked_columns.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// Sessions kept for reuse after a call; more concurrent calls open more, then drop the extras.
constexpr std::size_t kMaxIdleSessions = 4;

static_assert(detail::LibraryMessages::kMaxLibraryMessages == kMaxLibraryMessagesPerPage);

// Pages whose messages outside captures are kept until taken; messages for more pages are only
// counted, with the document's.
constexpr std::size_t kMaxPagesWithNotedMessages = 256;

// Why a file naming objects past what its size allows is refused (object_numbers.hpp).
EngineError too_many_object_numbers(std::uint64_t highest, std::size_t size_bytes) {
  return EngineError{"PDF numbers its objects up to " + std::to_string(highest) +
                     " in a file of only " + std::to_string(size_bytes) + " bytes, past the " +
                     std::to_string(allowed_object_number(size_bytes)) +
                     " it may use; a table of that many objects is not built for it"};
}

// The entries of a page-tree node that the walk reads (page_tree.cpp).
constexpr std::array<std::string_view, 7> kPageTreeKeys = {
    "Type", "Kids", "Count", "Resources", "MediaBox", "CropBox", "Rotate"};

// `keep`: the entries of a dictionary to copy; empty keeps all.
Outcome<Object> load_with(detail::Session& session, Ref ref,
                          std::span<const std::string_view> keep = {}) {
  std::string error;
  pdf_obj* obj = detail::load_object(session, ref, error);
  if (obj == nullptr)
    return EngineError{error};
  // Neither call throws: the object is loaded, and the xref entry is already parsed.
  const bool is_stream =
      pdf_obj_num_is_stream(session.ctx, session.doc, static_cast<int>(ref.num)) != 0;
  Object copy;
  try {
    copy = keep.empty() ? detail::copy_object(session.ctx, obj)
                        : detail::copy_object_keeping(session.ctx, obj, keep);
  } catch (...) {
    pdf_drop_obj(session.ctx, obj);
    throw;
  }
  pdf_drop_obj(session.ctx, obj);
  if (is_stream && copy.is_dict())
    return Object::stream(copy.keys(), copy.values(), ref);
  return copy;
}

bool needs_password_shim(fz_context* ctx, pdf_document* doc) {
  int needs = 0;
  fz_var(needs);
  fz_try(ctx) {
    needs = pdf_needs_password(ctx, doc);
  }
  fz_catch(ctx) {
    needs = 1;
  }
  return needs != 0;
}

// Permission bits of the standard security handler: copy text and graphics (bit 5) and, from
// revision 3 on, extract for accessibility (bit 10).
constexpr int kPermissionCopy = 1 << 4;
constexpr int kPermissionAccessibility = 1 << 9;

// Whether the permissions of an opened encrypted document allow text extraction. Neither call
// throws: both read the parsed /Encrypt dictionary.
bool extraction_permitted(fz_context* ctx, pdf_document* doc) {
  if (doc->crypt == nullptr)
    return true;
  const int permissions = pdf_document_permissions(ctx, doc);
  if ((permissions & kPermissionCopy) != 0)
    return true;
  return pdf_crypt_revision(ctx, doc->crypt) >= 3 && (permissions & kPermissionAccessibility) != 0;
}

// Starts the walk of the catalog's page tree; returns the error text when there is none.
std::optional<std::string> start_walk(detail::Session& session, std::optional<Ref> catalog_ref,
                                      PageTreeWalk& walk) {
  if (!catalog_ref)
    return "cannot find document catalog";
  Outcome<Object> catalog = load_with(session, *catalog_ref);
  if (!catalog.ok())
    return catalog.error().message;
  Outcome<PageTreeWalk> started = PageTreeWalk::start(
      *catalog, [&session](Ref ref) { return load_with(session, ref, kPageTreeKeys); });
  if (!started.ok())
    return started.error().message;
  walk = std::move(*started);
  return std::nullopt;
}

// The number of leaves up to and including page `index`.
std::size_t leaves_through(std::size_t index) {
  return index < std::numeric_limits<std::size_t>::max() ? index + 1 : index;
}

EngineError not_in_tree(std::size_t page_index) {
  return EngineError{"page " + std::to_string(page_index) + " not found in page tree"};
}

// The offset just past the last "endobj" keyword (and the end of line after it), 0 when there is
// none.
std::size_t end_of_last_object(std::span<const std::byte> bytes) {
  constexpr std::string_view kEndObj = "endobj";
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t found = text.rfind(kEndObj);
  if (found == std::string_view::npos)
    return 0;
  std::size_t end = found + kEndObj.size();
  while (end < text.size() && (text[end] == '\r' || text[end] == '\n'))
    ++end;
  return end;
}

// Appends the texts of `messages` not kept yet, up to the session's limit; counts the rest.
void keep_messages(const detail::LibraryMessages& messages, std::vector<std::string>& kept,
                   std::size_t& left_out) {
  left_out += messages.left_out;
  for (std::string& text : messages.reported()) {
    if (std::find(kept.begin(), kept.end(), text) != kept.end())
      continue;
    if (kept.size() >= detail::LibraryMessages::kMaxLibraryMessages &&
        !says_content_left_unread(text)) {
      ++left_out;
      continue;
    }
    kept.push_back(std::move(text));
  }
}

}  // namespace

struct Document::Impl {
  std::vector<std::byte> owned;      // the bytes when the document keeps them
  std::span<const std::byte> bytes;  // read in place by every session
  Object trailer;
  std::optional<Ref> catalog;             // the trailer's /Root, or the catalog found instead
  std::optional<Ref> found_catalog;       // the catalog found when /Root led to no dictionary
  std::optional<std::string> tree_error;  // why there are no pages, if so
  // Why the page tree could not be read, when the pages found outside it are read instead.
  std::optional<std::string> lost_tree_error;

  // The page tree is walked as far as the pages asked for so far; the whole of it once a caller
  // needs the count, the list or the index of every page. After that nothing changes, and the
  // tree is read without the lock.
  mutable std::mutex walk_mutex;
  mutable PageTreeWalk walk;
  mutable std::atomic<bool> walked{false};
  mutable std::unordered_map<std::uint32_t, std::size_t> page_index;  // object number -> index
  bool encrypted = false;
  bool needs_password = false;
  bool extraction_allowed = true;
  bool repaired = false;
  std::optional<std::size_t> cut_at;  // bytes read of a file cut short inside an object
  std::size_t flattened_arrays = 0;   // values flattened in `owned`, a copy of the file
  // The library's messages while opening and walking the tree; guarded by walk_mutex until the
  // walk has finished.
  mutable std::vector<std::string> library_messages;
  mutable std::size_t library_messages_left_out = 0;

  mutable std::mutex pool_mutex;
  mutable std::vector<std::unique_ptr<detail::Session>> idle;

  // The library's messages met by the other queries, until taken; guarded by noted_mutex.
  mutable std::mutex noted_mutex;
  mutable detail::LibraryMessages noted_document;
  mutable std::map<std::size_t, detail::LibraryMessages> noted_pages;

  // Keeps what the session recorded, for the page or the document.
  void note(const detail::LibraryMessages& messages, std::optional<std::size_t> page) const {
    // Without the password every encrypted string fails to decrypt; that says nothing of damage.
    if (messages.empty() || needs_password)
      return;
    std::lock_guard lock(noted_mutex);
    if (!page) {
      noted_document.absorb(messages);
      return;
    }
    auto found = noted_pages.find(*page);
    if (found == noted_pages.end()) {
      if (noted_pages.size() >= kMaxPagesWithNotedMessages) {
        noted_document.left_out += messages.texts.size() + messages.left_out;
        return;
      }
      found = noted_pages.emplace(*page, detail::LibraryMessages{}).first;
    }
    found->second.absorb(messages);
  }

  // A session for the length of one call, returned to the pool afterwards.
  class Lease {
   public:
    Lease(const Impl& owner, std::unique_ptr<detail::Session> session)
        : owner_(owner), session_(std::move(session)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (!session_)
        return;
      std::lock_guard lock(owner_.pool_mutex);
      if (owner_.idle.size() < kMaxIdleSessions)
        owner_.idle.push_back(std::move(session_));
    }
    detail::Session& operator*() const { return *session_; }

   private:
    const Impl& owner_;
    std::unique_ptr<detail::Session> session_;
  };

  Outcome<std::unique_ptr<Lease>> lease() const {
    {
      std::lock_guard lock(pool_mutex);
      if (!idle.empty()) {
        auto session = std::move(idle.back());
        idle.pop_back();
        return std::make_unique<Lease>(*this, std::move(session));
      }
    }
    std::string error;
    auto session = detail::open_session(bytes, error);
    if (!session)
      return EngineError{error};
    return std::make_unique<Lease>(*this, std::move(session));
  }

  // Walks the page tree on until it holds `leaf_count` leaves or ends; a tree that cannot be
  // loaded any further ends where it is.
  void walk_to(std::size_t leaf_count) const {
    if (walked.load(std::memory_order_acquire))
      return;
    std::lock_guard lock(walk_mutex);
    if (walked.load(std::memory_order_relaxed) || walk.tree().pages.size() >= leaf_count)
      return;
    Outcome<std::unique_ptr<Lease>> held = lease();
    if (held.ok()) {
      detail::Session& session = ***held;
      {
        const detail::MessageScope scope(session);
        walk.walk_until(leaf_count,
                        [&session](Ref ref) { return load_with(session, ref, kPageTreeKeys); });
      }
      keep_messages(session.messages, library_messages, library_messages_left_out);
    } else {
      walk.walk_until(leaf_count, [&held](Ref) -> Outcome<Object> { return held.error(); });
    }
    if (!walk.finished())
      return;
    const std::vector<PageEntry>& pages = walk.tree().pages;
    for (std::size_t idx = 0; idx < pages.size(); ++idx)
      page_index.emplace(pages[idx].ref.num, idx);
    walked.store(true, std::memory_order_release);
  }

  // The whole tree, walked first when needed.
  const PageTree& tree() const {
    walk_to(std::numeric_limits<std::size_t>::max());
    return walk.tree();
  }

  // Leaf page `index`, or null when the tree has fewer leaves. While the walk is under way the
  // entry is copied into `scratch` (the list may still grow); after it, it is read in place.
  const PageEntry* entry(std::size_t index, PageEntry& scratch) const {
    walk_to(leaves_through(index));
    if (walked.load(std::memory_order_acquire)) {
      const std::vector<PageEntry>& pages = walk.tree().pages;
      return index < pages.size() ? &pages[index] : nullptr;
    }
    std::lock_guard lock(walk_mutex);
    const std::vector<PageEntry>& pages = walk.tree().pages;
    if (index >= pages.size())
      return nullptr;
    scratch = pages[index];
    return &scratch;
  }

  Outcome<Object> load(Ref ref, std::optional<std::size_t> page = std::nullopt) const {
    Outcome<std::unique_ptr<Lease>> held = lease();
    if (!held.ok())
      return held.error();
    detail::Session& session = ***held;
    Outcome<Object> loaded = [&] {
      const detail::MessageScope scope(session);
      return load_with(session, ref);
    }();
    note(session.messages, page);
    return loaded;
  }

  // The stream's decoded data, or its first `max_bytes` when given.
  Outcome<StreamPrefix> stream_data(Ref ref, std::optional<std::size_t> page,
                                    std::optional<std::size_t> max_bytes = std::nullopt) const {
    auto held = lease();
    if (!held.ok())
      return held.error();
    detail::Session& session = ***held;
    StreamPrefix read;
    std::string error;
    bool loaded = false;
    {
      const detail::MessageScope scope(session);
      loaded = max_bytes ? detail::load_stream_prefix(session, ref, *max_bytes, read.data, read.cut,
                                                      error)
                         : detail::load_stream(session, ref, read.data, error);
    }
    note(session.messages, page);
    if (!loaded)
      return EngineError{error};
    return read;
  }
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Outcome<Document> Document::open(std::vector<std::byte> bytes) {
  auto impl = std::make_unique<Impl>();
  impl->owned = std::move(bytes);
  impl->bytes = impl->owned;
  return open_impl(std::move(impl));
}

Outcome<Document> Document::open_borrowed(std::span<const std::byte> bytes) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = bytes;
  return open_impl(std::move(impl));
}

Outcome<Document> Document::open_impl(std::unique_ptr<Impl> impl) {
  // Refused from the bytes, before the library builds a table for every number; a file big
  // enough to be allowed every number the library takes is not read for them. One pass reads
  // the numbers and looks for arrays nested too deep; the rare file holding such a run of "[" is
  // read again once they are flattened.
  BytesBeforeOpening read = read_before_opening(impl->bytes);
  if (read.bracket_run) {
    if (std::optional<FlattenedArrays> flat = flatten_deep_arrays(impl->bytes)) {
      impl->owned = std::move(flat->bytes);
      impl->bytes = impl->owned;
      impl->flattened_arrays = flat->places;
    }
    read.past_allowance =
        allowed_object_number(impl->bytes.size()) < static_cast<std::uint64_t>(kMaxObjectNumber)
            ? object_number_past_allowance(impl->bytes)
            : std::nullopt;
  }
  if (read.past_allowance)
    return too_many_object_numbers(*read.past_allowance, impl->bytes.size());
  std::string error;
  std::unique_ptr<detail::Session> session = detail::open_session(impl->bytes, error);
  if (!session) {
    // A file cut short inside an object defeats the library's repair, which still reads the
    // same file cut after its last complete object.
    const std::size_t end = end_of_last_object(impl->bytes);
    if (end == 0 || end >= impl->bytes.size())
      return EngineError{error};
    std::string ignored;
    session = detail::open_session(impl->bytes.first(end), ignored);
    if (!session)
      return EngineError{error};
    impl->bytes = impl->bytes.first(end);
    impl->cut_at = end;
  }
  // What the bytes did not show (a cross-reference section reaching past /Size) is refused here,
  // once, rather than paid again by every session that opens the file.
  if (const std::size_t span = detail::object_number_span(*session);
      span > 0 && span - 1 > allowed_object_number(impl->bytes.size())) {
    return too_many_object_numbers(span - 1, impl->bytes.size());
  }
  impl->trailer = detail::copy_object(session->ctx, pdf_trailer(session->ctx, session->doc));
  const Object* encrypt = impl->trailer.get("Encrypt");
  impl->encrypted = encrypt != nullptr && !encrypt->is_null();
  impl->needs_password = needs_password_shim(session->ctx, session->doc);
  impl->extraction_allowed = !impl->encrypted || (!impl->needs_password &&
                                                  extraction_permitted(session->ctx, session->doc));
  impl->repaired = pdf_was_repaired(session->ctx, session->doc) != 0;
  keep_messages(session->messages, impl->library_messages, impl->library_messages_left_out);

  // A trailer whose /Root is lost or garbled leaves the catalog to be found among the objects.
  const Object* root = impl->trailer.get("Root");
  if (root != nullptr && root->is_ref())
    impl->catalog = root->ref();
  if (Outcome<Object> catalog =
          impl->catalog ? load_with(*session, *impl->catalog) : Outcome<Object>(EngineError{});
      !catalog.ok() || !catalog->is_dict()) {
    if (std::optional<Ref> found = detail::find_catalog(*session)) {
      impl->catalog = found;
      impl->found_catalog = found;
    }
  }
  {
    const detail::MessageScope scope(*session);
    impl->tree_error = start_walk(*session, impl->catalog, impl->walk);
  }
  // Without a page tree, the page objects still in the file are read in object-number order.
  if (impl->tree_error && !impl->needs_password) {
    std::vector<Ref> found = detail::find_pages(*session);
    if (!found.empty()) {
      impl->walk = PageTreeWalk::over_pages(found);
      impl->lost_tree_error = std::exchange(impl->tree_error, std::nullopt);
    }
  }
  keep_messages(session->messages, impl->library_messages, impl->library_messages_left_out);
  impl->idle.push_back(std::move(session));
  return Document(std::move(impl));
}

std::size_t Document::page_count() const {
  return impl_->tree().pages.size();
}

bool Document::has_page(std::size_t page_index) const {
  impl_->walk_to(leaves_through(page_index));
  if (impl_->walked.load(std::memory_order_acquire))
    return page_index < impl_->walk.tree().pages.size();
  std::lock_guard lock(impl_->walk_mutex);
  return page_index < impl_->walk.tree().pages.size();
}

Outcome<std::size_t> Document::count_pages() const {
  if (impl_->tree_error)
    return EngineError{*impl_->tree_error};
  return page_count();
}
std::optional<std::int64_t> Document::declared_page_count() const {
  return impl_->walk.tree().declared_count;
}
bool Document::is_encrypted() const {
  return impl_->encrypted;
}
bool Document::needs_password() const {
  return impl_->needs_password;
}
bool Document::text_extraction_allowed() const {
  return impl_->extraction_allowed;
}
bool Document::was_repaired() const {
  return impl_->repaired;
}
std::optional<std::size_t> Document::bytes_read_when_cut() const {
  return impl_->cut_at;
}
std::size_t Document::flattened_deep_arrays() const {
  return impl_->flattened_arrays;
}
const std::vector<std::string>& Document::warnings() const {
  return impl_->tree().warnings;
}
const std::vector<std::string>& Document::library_messages() const {
  impl_->tree();
  return impl_->library_messages;
}
std::size_t Document::library_messages_left_out() const {
  impl_->tree();
  return impl_->library_messages_left_out;
}
const std::vector<PageEntry>& Document::pages() const {
  return impl_->tree().pages;
}
Object Document::trailer() const {
  return impl_->trailer;
}

Outcome<Object> Document::catalog() const {
  if (!impl_->catalog)
    return EngineError{"cannot find document catalog"};
  return impl_->load(*impl_->catalog);
}

const std::optional<std::string>& Document::page_tree_lost() const {
  return impl_->lost_tree_error;
}

std::optional<Ref> Document::catalog_found_by_search() const {
  return impl_->found_catalog;
}

Outcome<Object> Document::load(Ref ref) const {
  return impl_->load(ref);
}

Outcome<Object> Document::resolve(const Object& object) const {
  if (object.is_ref())
    return impl_->load(object.ref());
  return object;
}

Outcome<Object> Document::load_for_page(Ref ref, std::size_t page_index) const {
  return impl_->load(ref, page_index);
}

Outcome<std::vector<std::byte>> Document::stream_data(Ref ref) const {
  Outcome<StreamPrefix> read = impl_->stream_data(ref, std::nullopt);
  if (!read.ok())
    return read.error();
  return std::move(read->data);
}

Outcome<Document::StreamPrefix> Document::stream_prefix(Ref ref,
                                                        std::optional<std::size_t> page_index,
                                                        std::size_t max_bytes) const {
  return impl_->stream_data(ref, page_index, max_bytes);
}

ObjectLoader Document::loader() const {
  const Impl* impl = impl_.get();
  return [impl](Ref ref) { return impl->load(ref); };
}

ObjectLoader Document::page_loader(std::size_t page_index) const {
  const Impl* impl = impl_.get();
  return [impl, page_index](Ref ref) { return impl->load(ref, page_index); };
}

LibraryMessageReport Document::take_library_messages(std::optional<std::size_t> page_index) const {
  detail::LibraryMessages taken;
  {
    std::lock_guard lock(impl_->noted_mutex);
    if (!page_index) {
      std::swap(taken, impl_->noted_document);
    } else if (auto found = impl_->noted_pages.find(*page_index);
               found != impl_->noted_pages.end()) {
      taken = std::move(found->second);
      impl_->noted_pages.erase(found);
    }
  }
  return LibraryMessageReport{taken.reported(), taken.left_out};
}

std::optional<std::size_t> Document::page_index_of(Ref page) const {
  impl_->tree();
  const auto found = impl_->page_index.find(page.num);
  if (found == impl_->page_index.end())
    return std::nullopt;
  return found->second;
}

Outcome<std::vector<Ref>> Document::page_content_streams(std::size_t page_index) const {
  PageEntry scratch;
  const PageEntry* entry = impl_->entry(page_index, scratch);
  if (entry == nullptr)
    return not_in_tree(page_index);
  Outcome<Object> page = impl_->load(entry->ref, page_index);
  if (!page.ok())
    return page.error();
  std::vector<Ref> streams;
  const Object* contents = page->get("Contents");
  if (contents == nullptr || contents->is_null())
    return streams;
  Outcome<Object> resolved =
      contents->is_ref() ? impl_->load(contents->ref(), page_index) : Outcome<Object>(*contents);
  if (!resolved.ok())
    return resolved.error();
  if (resolved->is_stream()) {
    streams.push_back(resolved->ref());
  } else if (resolved->is_array()) {
    for (const Object& item : resolved->items()) {
      if (item.is_ref())
        streams.push_back(item.ref());
    }
  } else {
    return EngineError{"page contents are not a stream or an array"};
  }
  return streams;
}

Outcome<std::vector<std::byte>> Document::page_content(std::size_t page_index) const {
  Outcome<std::vector<Ref>> streams = page_content_streams(page_index);
  if (!streams.ok())
    return streams.error();
  std::vector<std::byte> content;
  for (std::size_t idx = 0; idx < streams->size(); ++idx) {
    Outcome<StreamPrefix> data = impl_->stream_data((*streams)[idx], page_index);
    if (!data.ok())
      return data.error();
    if (idx > 0)
      content.push_back(std::byte{'\n'});
    content.insert(content.end(), data->data.begin(), data->data.end());
  }
  return content;
}

Outcome<MarkInfo> Document::mark_info() const {
  Outcome<Object> root = catalog();
  if (!root.ok())
    return root.error();
  return read_mark_info(*root, loader());
}

bool Document::is_dynamic_xfa_form() const {
  Outcome<Object> root = catalog();
  return root.ok() && engine::is_dynamic_xfa_form(*root, loader());
}

Outcome<std::optional<StructTree>> Document::structure_tree() const {
  Outcome<Object> root = catalog();
  if (!root.ok())
    return root.error();
  return load_structure_tree(*root, loader(), [this](Ref page) { return page_index_of(page); });
}

Outcome<std::optional<std::vector<std::byte>>> Document::xmp_metadata() const {
  Outcome<Object> root = catalog();
  if (!root.ok())
    return root.error();
  const Object* metadata = root->get("Metadata");
  if (metadata == nullptr || !metadata->is_ref())
    return std::optional<std::vector<std::byte>>();
  Outcome<std::vector<std::byte>> data = stream_data(metadata->ref());
  if (!data.ok())
    return data.error();
  return std::optional<std::vector<std::byte>>(std::move(*data));
}

Outcome<std::array<double, 4>> Document::media_box(std::size_t page_index) const {
  PageEntry scratch;
  const PageEntry* entry = impl_->entry(page_index, scratch);
  if (entry == nullptr)
    return not_in_tree(page_index);
  std::optional<std::array<double, 4>> numbers = box_numbers(entry->media_box, loader());
  if (!numbers)
    return EngineError{"page " + std::to_string(page_index) + " has no readable /MediaBox"};
  return *numbers;
}

Outcome<std::vector<Annotation>> Document::page_annotations(std::size_t page_index) const {
  PageEntry scratch;
  const PageEntry* entry = impl_->entry(page_index, scratch);
  if (entry == nullptr)
    return not_in_tree(page_index);
  Outcome<Object> page = impl_->load(entry->ref, page_index);
  if (!page.ok())
    return page.error();
  return read_annotations(*page, page_loader(page_index));
}

namespace {

// The page's visible box: its crop box clipped to its media box (the crop box alone when the media
// box cannot be read); nothing when neither can be read or they do not overlap.
std::optional<Box> visible_box(const PageEntry& entry, const ObjectLoader& load) {
  const auto normal = [](const std::array<double, 4>& n) {
    return std::array<double, 4>{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]),
                                 std::max(n[1], n[3])};
  };
  std::optional<std::array<double, 4>> media = box_numbers(entry.media_box, load);
  std::optional<std::array<double, 4>> crop =
      entry.crop_box.is_null() ? std::nullopt : box_numbers(entry.crop_box, load);
  if (!media && !crop)
    return std::nullopt;
  std::array<double, 4> box = normal(media ? *media : *crop);
  if (media && crop) {
    const std::array<double, 4> c = normal(*crop);
    box = {std::max(box[0], c[0]), std::max(box[1], c[1]), std::min(box[2], c[2]),
           std::min(box[3], c[3])};
  }
  if (!(box[2] > box[0] && box[3] > box[1]))
    return std::nullopt;
  return Box{box[0], box[1], box[2] - box[0], box[3] - box[1]};
}

bool wholly_outside(const Box& box, const Box& visible) {
  return box.x + box.width < visible.x || box.x > visible.x + visible.width ||
         box.y + box.height < visible.y || box.y > visible.y + visible.height;
}

// What lies outside the visible box is not page content (pages that show different parts of one
// content stream through their boxes): characters whose box centre lies outside it (their boxes
// reach from the font's descender to its ascender, beyond the ink) are left out by the capture
// itself, so a page drawn mostly off its boxes holds no more than it shows; straight lines and
// rectangles wholly outside it are filtered here.
void drop_outside(PageContent& content, const Box& visible) {
  const auto drawing_outside = [&](const Drawing& d) {
    const Box box{std::min(d.box.x, d.box.x + d.box.width),
                  std::min(d.box.y, d.box.y + d.box.height), std::fabs(d.box.width),
                  std::fabs(d.box.height)};
    return wholly_outside(box, visible);
  };
  std::erase_if(content.lines, drawing_outside);
  std::erase_if(content.rectangles, drawing_outside);
}

}  // namespace

Outcome<PageContent> Document::capture_page(std::size_t page_index,
                                            const CaptureOptions& options) const {
  PageEntry scratch;
  const PageEntry* found = impl_->entry(page_index, scratch);
  if (found == nullptr)
    return not_in_tree(page_index);
  if (impl_->needs_password)
    return EngineError{"document needs a password"};
  auto held = impl_->lease();
  if (!held.ok())
    return held.error();
  const PageEntry& entry = *found;
  const std::optional<Box> visible = visible_box(entry, page_loader(page_index));
  PageContent content;
  std::string error;
  detail::Session& session = ***held;
  if (!detail::capture_content(session, entry.ref, entry.resources_owner, visible, options, content,
                               error)) {
    // What the library said before the capture failed goes with the error that ended it.
    std::vector<std::string> said = session.messages.reported();
    std::erase(said, error);
    return EngineError{error, std::move(said)};
  }
  if (visible)
    drop_outside(content, *visible);
  read_stacked_glyphs_as_columns(content.chars);
  if (options.spans)
    content.spans = group_spans(content.chars);
  return content;
}

}  // namespace kivo::formats::pdf::engine
