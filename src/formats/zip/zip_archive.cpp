/*
 * Reads entries of an in-memory ZIP through libzip under a decompression budget. open wraps the
 * borrowed bytes in a buffer source and a read-only zip_t owned by Handle, which discards it on
 * destruction. Each read locates the entry, opens it through open_entry, asks allowance() how much
 * it may inflate given the caller's maximum, the per-entry limit and what remains of the archive
 * budget, inflates at most one byte past that, and adds whatever it inflated to
 * bytes_decompressed_, failures included, so later reads see a smaller remainder. past_allowance()
 * then words the error after whichever bound was hit.
 */
#include "formats/zip/zip_archive.hpp"

#include <zip.h>

#include <algorithm>
#include <array>
#include <limits>

namespace kivo::formats::zip {

namespace {

// First reservation for an entry's buffer. The recorded size only hints at it: a lying header costs at
// most this much address space (pages of a large reservation are committed only as data arrives),
// and the buffer grows geometrically past it. Large enough that a worksheet of a million cells
// (about 40 MB) is read without reallocating.
constexpr uint64_t kMaxInitialReserve = uint64_t{128} << 20;
// Smallest request per zip_fread in read_index_within, and the size of check_within's scratch
// buffer.
constexpr size_t kMinReadChunk = size_t{64} << 10;
// How many bytes are requested once the recorded size has been read, to learn whether the entry
// ends there.
constexpr size_t kEndProbe = 256;

// Falls back to a generic message when there is no error object or libzip has no text for it.
std::string describe(zip_error_t* error) {
  const char* text = error != nullptr ? zip_error_strerror(error) : nullptr;
  return text != nullptr ? std::string(text) : std::string("unknown ZIP error");
}

// Builds a temporary libzip error from a code so that lookup failures carry libzip's own wording;
// fini releases it.
std::string describe_code(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = describe(&error);
  zip_error_fini(&error);
  return text;
}

// Lets unique_ptr close an opened entry on every return path, including the early returns after a
// failed read.
struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// Entry `index` of `archive` opened for reading; no index is an entry not found.
ZipResult<FilePtr> open_entry(zip_t* archive, std::optional<uint64_t> index) {
  // A missing index is described with libzip's no-entry code, so the message matches one from a
  // failed name lookup.
  if (!index)
    return ZipError{ZipErrorKind::EntryNotFound, describe_code(ZIP_ER_NOENT)};
  FilePtr file(zip_fopen_index(archive, *index, 0));
  if (file == nullptr)
    return ZipError{ZipErrorKind::EntryNotOpened, describe(zip_get_error(archive))};
  return file;
}

}  // namespace

// Sole owner of the zip_t: copying is deleted so only one destructor discards it, and zip_discard
// closes without writing anything back.
struct ZipArchive::Handle {
  explicit Handle(zip_t* archive) : archive(archive) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { zip_discard(archive); }

  zip_t* archive;
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle, ZipLimits limits)
    : handle_(std::move(handle)), limits_(limits) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipResult<ZipArchive> ZipArchive::open(std::span<const std::byte> bytes, ZipLimits limits) {
  zip_error_t error;
  zip_error_init(&error);
  // The final 0 tells libzip not to free the buffer, which stays the caller's; an empty span
  // passes a null pointer with size 0.
  zip_source_t* source =
      zip_source_buffer_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    ZipError failure{ZipErrorKind::OpenFailed, describe(&error)};
    zip_error_fini(&error);
    return failure;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    // On failure the source still belongs to this code and must be freed here; on success the
    // archive takes it over.
    zip_source_free(source);
    ZipError failure{ZipErrorKind::OpenFailed, describe(&error)};
    zip_error_fini(&error);
    return failure;
  }
  zip_error_fini(&error);
  return ZipArchive(std::make_unique<Handle>(archive), limits);
}

uint64_t ZipArchive::entry_count() const {
  // A negative count, which libzip uses for errors, is reported as no entries.
  zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
  return count < 0 ? 0 : static_cast<uint64_t>(count);
}

std::optional<std::string> ZipArchive::entry_name(uint64_t index) const {
  const char* name = zip_get_name(handle_->archive, index, 0);
  if (name == nullptr)
    return std::nullopt;
  return std::string(name);
}

bool ZipArchive::can_open_raw(uint64_t index) const {
  // ZIP_FL_COMPRESSED opens the stored data without inflating it, so the probe costs nothing
  // against the budget; the entry is closed at once.
  FilePtr file(zip_fopen_index(handle_->archive, index, ZIP_FL_COMPRESSED));
  return file != nullptr;
}

std::optional<uint64_t> ZipArchive::locate(std::string_view name) const {
  // libzip takes a C string, so a name with an embedded NUL would be cut short and could match
  // another entry; such names are refused.
  if (name.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string terminated(name);
  zip_int64_t index = zip_name_locate(handle_->archive, terminated.c_str(), 0);
  if (index < 0)
    return std::nullopt;
  return static_cast<uint64_t>(index);
}

std::optional<uint64_t> ZipArchive::recorded_size(uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A size is returned only when the stat succeeded and libzip marks its size field as valid.
  if (zip_stat_index(handle_->archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return std::nullopt;
  }
  return stat.size;
}

ZipResult<std::vector<std::byte>> ZipArchive::read(std::string_view name) {
  std::optional<uint64_t> index = locate(name);
  if (!index)
    return ZipError{ZipErrorKind::EntryNotFound, describe_code(ZIP_ER_NOENT)};
  return read_index(*index);
}

ZipResult<std::vector<std::byte>> ZipArchive::read_prefix(std::string_view name,
                                                          std::size_t max_bytes) {
  ZipResult<FilePtr> opened = open_entry(handle_->archive, locate(name));
  if (!opened.ok())
    return opened.error();
  const FilePtr file = std::move(opened).value();
  // The whole of `max_bytes` must fit in what remains, even if the entry is shorter: with a
  // 100-byte budget, 90 already used and max_bytes 20, 10 < 20 fails. The first test keeps the
  // subtraction from wrapping.
  if (bytes_decompressed_ > limits_.max_archive_bytes ||
      limits_.max_archive_bytes - bytes_decompressed_ < max_bytes) {
    return ZipError{ZipErrorKind::LimitExceeded, "archive exceeds the decompression limit of " +
                                                     std::to_string(limits_.max_archive_bytes) +
                                                     " bytes"};
  }
  // zip_fread may return fewer bytes than asked, so the loop fills until it returns 0 for end of
  // data, then trims the zeroed tail.
  std::vector<std::byte> out(max_bytes);
  std::size_t filled = 0;
  while (filled < out.size()) {
    const zip_int64_t got = zip_fread(file.get(), out.data() + filled, out.size() - filled);
    if (got < 0) {
      // Bytes inflated before the failure still count against the budget.
      bytes_decompressed_ += filled;
      return ZipError{ZipErrorKind::ReadFailed, describe(zip_file_get_error(file.get()))};
    }
    if (got == 0)
      break;
    filled += static_cast<std::size_t>(got);
  }
  out.resize(filled);
  bytes_decompressed_ += filled;
  return out;
}

ZipResult<std::vector<std::byte>> ZipArchive::read_within(std::string_view name,
                                                          uint64_t max_bytes) {
  std::optional<uint64_t> index = locate(name);
  if (!index)
    return ZipError{ZipErrorKind::EntryNotFound, describe_code(ZIP_ER_NOENT)};
  return read_index_within(*index, max_bytes);
}

ZipResult<std::vector<std::byte>> ZipArchive::read_index(uint64_t index) {
  return read_index_within(index, limits_.max_entry_bytes);
}

ZipResult<std::vector<std::byte>> ZipArchive::read_index_within(uint64_t index,
                                                                uint64_t max_bytes) {
  ZipResult<FilePtr> opened = open_entry(
      handle_->archive, index < entry_count() ? std::optional<uint64_t>(index) : std::nullopt);
  if (!opened.ok())
    return opened.error();
  const FilePtr file = std::move(opened).value();

  const auto [allowed, archive_bound] = allowance(max_bytes);
  // One byte past the limit is enough to know it was passed; never ask for more.
  const uint64_t read_cap = std::min<uint64_t>(allowed, std::numeric_limits<size_t>::max() - 1) + 1;

  const std::optional<uint64_t> recorded = recorded_size(index);
  std::vector<std::byte> out;
  // Reserves the smallest of the recorded size, 128 MiB and the cap; with no recorded size nothing
  // is reserved up front.
  out.reserve(static_cast<size_t>(std::min({recorded.value_or(0), kMaxInitialReserve, read_cap})));
  for (;;) {
    const size_t filled = out.size();
    if (filled >= read_cap)
      break;
    if (recorded && filled == *recorded) {
      // The recorded size is read: a small probe tells the end from a longer entry, so that the
      // buffer is not grown (and filled with zeros) to twice the entry just to find its end.
      std::array<std::byte, kEndProbe> probe{};
      const zip_int64_t got =
          zip_fread(file.get(), probe.data(), std::min<uint64_t>(probe.size(), read_cap - filled));
      if (got < 0) {
        bytes_decompressed_ += filled;
        return ZipError{ZipErrorKind::ReadFailed, describe(zip_file_get_error(file.get()))};
      }
      if (got == 0)
        break;
      // Probe bytes mean the entry is longer than recorded; on the next pass `filled` no longer
      // equals the recorded size, so reading continues on the growing path.
      out.insert(out.end(), probe.begin(), probe.begin() + got);
      continue;
    }
    // Requests at least 64 KiB, otherwise the current size, doubling the buffer, but no more than
    // the rest of the recorded size or the cap. With 100 KiB recorded: 64 KiB first, then 36 KiB,
    // then the probe.
    uint64_t want = std::max<uint64_t>(kMinReadChunk, filled);
    if (recorded && filled < *recorded)
      want = std::min(want, *recorded - filled);
    want = std::min(want, read_cap - filled);
    // resize zero-fills the requested space; the resize after the read trims it to what actually
    // arrived.
    out.resize(filled + static_cast<size_t>(want));
    const zip_int64_t got = zip_fread(file.get(), out.data() + filled, want);
    if (got < 0) {
      bytes_decompressed_ += filled;
      return ZipError{ZipErrorKind::ReadFailed, describe(zip_file_get_error(file.get()))};
    }
    out.resize(filled + static_cast<size_t>(got));
    if (got == 0)
      break;
  }
  // The count includes the byte past the allowance when one was read.
  bytes_decompressed_ += out.size();
  if (out.size() > allowed)
    return past_allowance(max_bytes, archive_bound);
  return out;
}

ZipResult<uint64_t> ZipArchive::check_within(std::string_view name, uint64_t max_bytes) {
  ZipResult<FilePtr> opened = open_entry(handle_->archive, locate(name));
  if (!opened.ok())
    return opened.error();
  const FilePtr file = std::move(opened).value();
  const auto [allowed, archive_bound] = allowance(max_bytes);
  std::vector<std::byte> scratch(kMinReadChunk);
  uint64_t inflated = 0;
  // As a read does: stop one byte past the allowance.
  while (inflated <= allowed) {
    // Requests never take `inflated` past allowed + 1: with allowed 10 the first request is 11,
    // and reading 11 bytes ends the loop with a limit error.
    const uint64_t want = std::min<uint64_t>(scratch.size(), allowed - inflated + 1);
    const zip_int64_t got = zip_fread(file.get(), scratch.data(), want);
    if (got < 0) {
      bytes_decompressed_ += inflated;
      return ZipError{ZipErrorKind::ReadFailed, describe(zip_file_get_error(file.get()))};
    }
    if (got == 0)
      break;
    inflated += static_cast<uint64_t>(got);
  }
  bytes_decompressed_ += inflated;
  if (inflated > allowed)
    return past_allowance(max_bytes, archive_bound);
  return inflated;
}

ZipArchive::ReadAllowance ZipArchive::allowance(uint64_t max_bytes) const {
  // Once the budget is used up the remainder is 0 instead of wrapping below zero.
  const uint64_t archive_left = limits_.max_archive_bytes > bytes_decompressed_
                                    ? limits_.max_archive_bytes - bytes_decompressed_
                                    : 0;
  const uint64_t entry_max = std::min(max_bytes, limits_.max_entry_bytes);
  // With entry limit 100, archive limit 300, 250 already decompressed and max_bytes 80, the
  // remainder is 50, so allowed is 50 and the archive binds.
  return {std::min(entry_max, archive_left), archive_left < entry_max};
}

ZipError ZipArchive::past_allowance(uint64_t max_bytes, bool archive_bound) const {
  // The caller's own maximum is named only when it was tighter than the entry limit and the
  // archive did not bind; otherwise the message names the archive or entry limit.
  if (!archive_bound && max_bytes < limits_.max_entry_bytes) {
    return ZipError{ZipErrorKind::LimitExceeded,
                    "entry inflates past " + std::to_string(max_bytes) + " bytes"};
  }
  const uint64_t limit = archive_bound ? limits_.max_archive_bytes : limits_.max_entry_bytes;
  return ZipError{ZipErrorKind::LimitExceeded, std::string(archive_bound ? "archive" : "entry") +
                                                   " exceeds the decompression limit of " +
                                                   std::to_string(limit) + " bytes"};
}

}  // namespace kivo::formats::zip
