#include "formats/pdf/engine/session.hpp"

#include <algorithm>

#include "formats/pdf/engine/builtin_fonts.hpp"
#include "formats/pdf/engine/cff_advances.hpp"
#include "formats/pdf/engine/flate_streams.hpp"
#include "formats/pdf/engine/glyph_name_index.hpp"
#include "formats/pdf/engine/short_reals.hpp"
#include "formats/pdf/engine/to_unicode_map.hpp"
#include "formats/pdf/engine/page_content.hpp"

#include <cstring>

namespace kivo::formats::pdf::engine::detail {
namespace {

// MuPDF prints warnings and errors to stderr by default; the library prints nothing. Until a
// session installs its own callbacks, messages are dropped.
void ignore_message(void* /*user*/, const char* /*message*/) {}

// The library folds a message repeated at once into this note, which says nothing new.
constexpr std::string_view kRepeatNote = "... repeated ";

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The texts are equal but for the digits of their numbers.
bool same_but_numbers(std::string_view a, std::string_view b) {
  std::size_t at_a = 0;
  std::size_t at_b = 0;
  while (at_a < a.size() && at_b < b.size()) {
    if (is_digit(a[at_a]) && is_digit(b[at_b])) {
      while (at_a < a.size() && is_digit(a[at_a]))
        ++at_a;
      while (at_b < b.size() && is_digit(b[at_b]))
        ++at_b;
      continue;
    }
    if (a[at_a] != b[at_b])
      return false;
    ++at_a;
    ++at_b;
  }
  return at_a == a.size() && at_b == b.size();
}

// The callbacks of a session's context: called inside library frames, so nothing may escape.
void collect_message(void* user, const char* message) noexcept {
  auto* messages = static_cast<LibraryMessages*>(user);
  if (!messages->recording || message == nullptr)
    return;
  const std::string_view text(message);
  if (text.empty() || text.starts_with(kRepeatNote))
    return;
  for (std::size_t idx = 0; idx < messages->texts.size(); ++idx) {
    if (messages->texts[idx] == text)
      return;
    if (same_but_numbers(messages->texts[idx], text)) {
      ++messages->similar[idx];
      return;
    }
  }
  if (messages->texts.size() >= LibraryMessages::kMaxLibraryMessages &&
      !says_content_left_unread(text)) {
    ++messages->left_out;
    return;
  }
  try {
    messages->similar.reserve(LibraryMessages::kMaxLibraryMessages);
    messages->texts.emplace_back(text);
    messages->similar.push_back(0);
  } catch (...) {
    if (messages->texts.size() > messages->similar.size())
      messages->texts.pop_back();
    ++messages->left_out;
  }
}

// Objects looked at for a catalog or pages that the trailer does not lead to; a file holds far
// fewer.
constexpr int kMaxObjectSearch = 1 << 20;

// The store caches decoded fonts and images per context; 64 MB keeps a page of large scans fast
// without letting many concurrent sessions grow without bound.
constexpr std::size_t kStoreBytes = std::size_t{64} << 20;

// Nested direct objects deeper than this are cut to null; MuPDF's own parser nests far less.
constexpr int kMaxCopyDepth = 64;

// `keep`: the entries of the outermost dictionary to copy; empty keeps all.
Object copy_object_at(fz_context* ctx, pdf_obj* obj, int depth,
                      std::span<const std::string_view> keep = {}) {
  if (obj == nullptr)
    return Object::null();
  if (pdf_is_indirect(ctx, obj)) {
    const int num = pdf_to_num(ctx, obj);
    const int gen = pdf_to_gen(ctx, obj);
    if (num <= 0 || gen < 0 || gen > 0xFFFF)
      return Object::null();
    return Object::reference(Ref{static_cast<std::uint32_t>(num), static_cast<std::uint16_t>(gen)});
  }
  if (pdf_is_bool(ctx, obj))
    return Object::boolean(pdf_to_bool(ctx, obj) != 0);
  if (pdf_is_int(ctx, obj))
    return Object::integer(pdf_to_int64(ctx, obj));
  if (pdf_is_real(ctx, obj))
    return Object::real(pdf_to_real(ctx, obj));
  if (pdf_is_name(ctx, obj))
    return Object::name(pdf_to_name(ctx, obj));
  if (pdf_is_string(ctx, obj)) {
    return Object::string(std::string(pdf_to_str_buf(ctx, obj), pdf_to_str_len(ctx, obj)));
  }
  if (depth >= kMaxCopyDepth)
    return Object::null();
  if (pdf_is_array(ctx, obj)) {
    const int len = pdf_array_len(ctx, obj);
    std::vector<Object> items;
    items.reserve(static_cast<std::size_t>(len > 0 ? len : 0));
    for (int idx = 0; idx < len; ++idx)
      items.push_back(copy_object_at(ctx, pdf_array_get(ctx, obj, idx), depth + 1));
    return Object::array(std::move(items));
  }
  if (pdf_is_dict(ctx, obj)) {
    const int len = pdf_dict_len(ctx, obj);
    std::vector<std::string> keys;
    std::vector<Object> values;
    keys.reserve(static_cast<std::size_t>(len > 0 ? len : 0));
    values.reserve(keys.capacity());
    for (int idx = 0; idx < len; ++idx) {
      pdf_obj* key = pdf_dict_get_key(ctx, obj, idx);
      if (!pdf_is_name(ctx, key))
        continue;
      const std::string_view name = pdf_to_name(ctx, key);
      if (!keep.empty() && std::find(keep.begin(), keep.end(), name) == keep.end())
        continue;
      keys.emplace_back(name);
      values.push_back(copy_object_at(ctx, pdf_dict_get_val(ctx, obj, idx), depth + 1));
    }
    return Object::dictionary(std::move(keys), std::move(values));
  }
  return Object::null();
}

fz_context* new_quiet_context(const ContextAllocator& allocator) {
  // Keeps the engine's font table in the link (it replaces the library's much larger one).
  static_cast<void>(engine_linked_fonts());
  // Keeps the engine's loader of fonts' Unicode maps in the link (it replaces the library's).
  static_cast<void>(engine_linked_unicode_maps());
  // Keeps the engine's indexed lookup of glyph names in the link (it replaces the font library's).
  static_cast<void>(engine_indexes_glyph_names());
  // Keeps the engine's reading of CFF advances in the link (it replaces the font library's).
  static_cast<void>(engine_reads_cff_advances());
  // Keeps the engine's Flate filter in the link (it replaces the library's).
  static_cast<void>(engine_inflates_whole_streams());
  // Keeps the engine's reading of plain decimals in the link (the link wraps the library's).
  static_cast<void>(engine_reads_short_reals());
  fz_context* ctx = fz_new_context(allocator.functions(), nullptr, kStoreBytes);
  if (ctx == nullptr)
    return nullptr;
  fz_set_warning_callback(ctx, ignore_message, nullptr);
  fz_set_error_callback(ctx, ignore_message, nullptr);
  // Without colour management, CMYK 0 0 0 1 converts to pure black rather than a "rich black".
  fz_disable_icc(ctx);
  return ctx;
}

pdf_document* open_shim(fz_context* ctx, const unsigned char* data, std::size_t len,
                        ErrorText& error) {
  fz_stream* stream = nullptr;
  pdf_document* doc = nullptr;
  fz_var(stream);
  fz_var(doc);
  fz_try(ctx) {
    stream = fz_open_memory(ctx, data, len);
    doc = pdf_open_document_with_stream(ctx, stream);
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, stream);
  }
  fz_catch(ctx) {
    error.set(fz_caught_message(ctx));
    doc = nullptr;
  }
  return doc;
}

pdf_obj* load_object_shim(fz_context* ctx, pdf_document* doc, int num, ErrorText& error) {
  pdf_obj* obj = nullptr;
  fz_var(obj);
  fz_try(ctx) {
    obj = pdf_load_object(ctx, doc, num);
  }
  fz_catch(ctx) {
    error.set(fz_caught_message(ctx));
    obj = nullptr;
  }
  return obj;
}

// What object `num` is, for a search of the objects: a catalog (/Type /Catalog with a /Pages
// dictionary), a page (/Type /Page), or something else.
enum class FoundKind { Other, Catalog, Page };

FoundKind object_kind_shim(fz_context* ctx, pdf_document* doc, int num) {
  pdf_obj* obj = nullptr;
  FoundKind kind = FoundKind::Other;
  fz_var(obj);
  fz_var(kind);
  fz_try(ctx) {
    obj = pdf_load_object(ctx, doc, num);
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    if (pdf_name_eq(ctx, type, PDF_NAME(Page)))
      kind = FoundKind::Page;
    else if (pdf_name_eq(ctx, type, PDF_NAME(Catalog)) &&
             pdf_is_dict(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Pages))))
      kind = FoundKind::Catalog;
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, obj);
  }
  fz_catch(ctx) {
    kind = FoundKind::Other;
  }
  return kind;
}

int xref_length_shim(fz_context* ctx, pdf_document* doc) {
  int length = 0;
  fz_var(length);
  fz_try(ctx) {
    length = pdf_xref_len(ctx, doc);
  }
  fz_catch(ctx) {
    length = 0;
  }
  return length;
}

fz_buffer* load_stream_shim(fz_context* ctx, pdf_document* doc, int num, ErrorText& error) {
  fz_buffer* buffer = nullptr;
  fz_var(buffer);
  fz_try(ctx) {
    buffer = pdf_load_stream_number(ctx, doc, num);
  }
  fz_catch(ctx) {
    error.set(fz_caught_message(ctx));
    buffer = nullptr;
  }
  return buffer;
}

// Reads at most `max_bytes` (and one more, to tell whether more follow) of a stream's decoded
// data. A damaged filter ends the data where it breaks, as a whole read does (fz_read warns).
fz_buffer* load_stream_prefix_shim(fz_context* ctx, pdf_document* doc, int num,
                                   std::size_t max_bytes, int& cut, ErrorText& error) {
  constexpr std::size_t kFirstBytes = std::size_t{64} << 10;
  fz_stream* stream = nullptr;
  fz_buffer* buffer = nullptr;
  fz_var(stream);
  fz_var(buffer);
  fz_try(ctx) {
    stream = pdf_open_stream_number(ctx, doc, num);
    buffer = fz_new_buffer(ctx, kFirstBytes < max_bytes + 1 ? kFirstBytes : max_bytes + 1);
    for (;;) {
      if (buffer->len == buffer->cap)
        fz_grow_buffer(ctx, buffer);
      const std::size_t room = buffer->cap - buffer->len;
      const std::size_t wanted = max_bytes + 1 - buffer->len;
      const std::size_t read =
          fz_read(ctx, stream, buffer->data + buffer->len, room < wanted ? room : wanted);
      if (read == 0)
        break;
      buffer->len += read;
      if (buffer->len > max_bytes) {
        buffer->len = max_bytes;
        cut = 1;
        break;
      }
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, stream);
  }
  fz_catch(ctx) {
    error.set(fz_caught_message(ctx));
    fz_drop_buffer(ctx, buffer);
    buffer = nullptr;
  }
  return buffer;
}

// Copies the buffer's bytes into `out` and drops it.
void take_buffer(fz_context* ctx, fz_buffer* buffer, std::vector<std::byte>& out) {
  unsigned char* data = nullptr;
  const std::size_t len = fz_buffer_storage(ctx, buffer, &data);
  const auto* first = reinterpret_cast<const std::byte*>(data);
  try {
    out.assign(first, first + len);
  } catch (...) {
    fz_drop_buffer(ctx, buffer);
    throw;
  }
  fz_drop_buffer(ctx, buffer);
}

}  // namespace

}  // namespace kivo::formats::pdf::engine::detail

namespace kivo::formats::pdf::engine {

bool says_content_left_unread(std::string_view message) noexcept {
  return message.find("ignoring rest of") != std::string_view::npos ||
         message.find("treating as end of file") != std::string_view::npos;
}

}  // namespace kivo::formats::pdf::engine

namespace kivo::formats::pdf::engine::detail {

void ErrorText::set(const char* message) {
  std::strncpy(text, message != nullptr ? message : "unknown error", sizeof(text) - 1);
  text[sizeof(text) - 1] = '\0';
}

Session::~Session() {
  if (ctx == nullptr)
    return;
  pdf_drop_document(ctx, doc);  // dropping never throws
  fz_drop_context(ctx);
}

std::vector<std::string> LibraryMessages::reported() const {
  std::vector<std::string> out = texts;
  for (std::size_t idx = 0; idx < out.size() && idx < similar.size(); ++idx) {
    if (similar[idx] > 0)
      out[idx] += " (and " + std::to_string(similar[idx]) + " more like it)";
  }
  return out;
}

void LibraryMessages::absorb(const LibraryMessages& other) {
  left_out += other.left_out;
  for (std::size_t idx = 0; idx < other.texts.size(); ++idx) {
    const std::string& text = other.texts[idx];
    const std::size_t more = idx < other.similar.size() ? other.similar[idx] : 0;
    const auto kept = std::find_if(texts.begin(), texts.end(), [&text](const std::string& mine) {
      return same_but_numbers(mine, text);
    });
    if (kept != texts.end()) {
      similar[static_cast<std::size_t>(kept - texts.begin())] += (*kept == text ? 0 : 1) + more;
    } else if (texts.size() >= kMaxLibraryMessages && !says_content_left_unread(text)) {
      ++left_out;
    } else {
      texts.push_back(text);
      similar.push_back(more);
    }
  }
}

MessageScope::MessageScope(Session& session) noexcept : session_(session) {
  session_.messages.recording = false;
  fz_flush_warnings(session_.ctx);
  session_.messages.texts.clear();
  session_.messages.similar.clear();
  session_.messages.left_out = 0;
  session_.messages.recording = true;
}

MessageScope::~MessageScope() {
  session_.messages.recording = false;
  fz_flush_warnings(session_.ctx);
}

std::unique_ptr<Session> open_session(std::span<const std::byte> bytes, std::string& error) {
  auto session = std::make_unique<Session>();
  session->ctx = new_quiet_context(session->allocator);
  if (session->ctx == nullptr) {
    error = "cannot create the PDF library context";
    return nullptr;
  }
  fz_set_warning_callback(session->ctx, collect_message, &session->messages);
  fz_set_error_callback(session->ctx, collect_message, &session->messages);
  ErrorText text;
  // What the library reports while opening stays in `messages` for the caller to read.
  session->messages.recording = true;
  session->doc = open_shim(session->ctx, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size(), text);
  session->messages.recording = false;
  fz_flush_warnings(session->ctx);
  if (session->doc == nullptr) {
    error = text.text;
    return nullptr;
  }
  return session;
}

Object copy_object(fz_context* ctx, pdf_obj* obj) {
  return copy_object_at(ctx, obj, 0);
}

Object copy_object_keeping(fz_context* ctx, pdf_obj* obj, std::span<const std::string_view> keys) {
  return copy_object_at(ctx, obj, 0, keys);
}

pdf_obj* load_object(Session& session, Ref ref, std::string& error) {
  if (ref.num == 0 || ref.num > 0x7FFFFFFFU) {
    error = "object number out of range: " + to_string(ref);
    return nullptr;
  }
  ErrorText text;
  pdf_obj* obj = load_object_shim(session.ctx, session.doc, static_cast<int>(ref.num), text);
  if (obj == nullptr)
    error = text.text[0] != '\0' ? std::string(text.text) : "cannot load object " + to_string(ref);
  return obj;
}

std::optional<Ref> find_catalog(Session& session) {
  const int length = std::min(xref_length_shim(session.ctx, session.doc), kMaxObjectSearch);
  for (int num = 1; num < length; ++num) {
    if (object_kind_shim(session.ctx, session.doc, num) == FoundKind::Catalog)
      return Ref{static_cast<std::uint32_t>(num), 0};
  }
  return std::nullopt;
}

std::vector<Ref> find_pages(Session& session) {
  std::vector<Ref> pages;
  const int length = std::min(xref_length_shim(session.ctx, session.doc), kMaxObjectSearch);
  for (int num = 1; num < length; ++num) {
    if (object_kind_shim(session.ctx, session.doc, num) == FoundKind::Page)
      pages.push_back(Ref{static_cast<std::uint32_t>(num), 0});
  }
  return pages;
}

std::size_t object_number_span(Session& session) {
  return static_cast<std::size_t>(std::max(xref_length_shim(session.ctx, session.doc), 0));
}

bool load_stream(Session& session, Ref ref, std::vector<std::byte>& out, std::string& error) {
  if (ref.num == 0 || ref.num > 0x7FFFFFFFU) {
    error = "object number out of range: " + to_string(ref);
    return false;
  }
  ErrorText text;
  fz_buffer* buffer = load_stream_shim(session.ctx, session.doc, static_cast<int>(ref.num), text);
  if (buffer == nullptr) {
    error = text.text;
    return false;
  }
  take_buffer(session.ctx, buffer, out);
  return true;
}

bool load_stream_prefix(Session& session, Ref ref, std::size_t max_bytes,
                        std::vector<std::byte>& out, bool& cut, std::string& error) {
  if (ref.num == 0 || ref.num > 0x7FFFFFFFU) {
    error = "object number out of range: " + to_string(ref);
    return false;
  }
  ErrorText text;
  int was_cut = 0;
  fz_buffer* buffer = load_stream_prefix_shim(session.ctx, session.doc, static_cast<int>(ref.num),
                                              max_bytes, was_cut, text);
  if (buffer == nullptr) {
    error = text.text;
    return false;
  }
  cut = was_cut != 0;
  take_buffer(session.ctx, buffer, out);
  return true;
}

}  // namespace kivo::formats::pdf::engine::detail
