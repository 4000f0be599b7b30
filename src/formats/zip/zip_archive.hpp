#pragma once
// Read access to a ZIP archive held in memory: entry listing, exact-name lookup and whole-entry reads
// under a decompression budget. The archive borrows the bytes it was opened on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kivo::formats::zip {

// Why an archive or an entry could not be delivered.
enum class ZipErrorKind : uint8_t {
  OpenFailed,     // the bytes are not a readable archive
  EntryNotFound,  // no entry of that exact name
  EntryNotOpened,  // the entry exists but cannot be opened (encrypted, unsupported method, bad header)
  ReadFailed,      // decompressing or reading the entry failed (CRC, corrupt data)
  LimitExceeded,  // the entry or the whole archive went over the decompression budget
};

// An error value with the archive reader's description (used verbatim inside messages).
struct ZipError {
  ZipErrorKind kind = ZipErrorKind::ReadFailed;
  std::string description;

  // True for a missing entry or one that cannot be opened; false for failures while reading.
  bool is_missing() const {
    return kind == ZipErrorKind::EntryNotFound || kind == ZipErrorKind::EntryNotOpened;
  }
};

// A value or a ZipError.
template <typename T>
class ZipResult {
 public:
  ZipResult(T value) : state_(std::move(value)) {}
  ZipResult(ZipError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const ZipError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, ZipError> state_;
};

// Decompression budget. The recorded entry sizes are chosen by whoever wrote the archive, so they are
// never trusted: reads stop when the decompressed bytes pass these limits.
struct ZipLimits {
  static constexpr uint64_t kDefaultEntryBytes = uint64_t{512} << 20;  // 512 MiB per entry
  static constexpr uint64_t kDefaultArchiveBytes = uint64_t{2} << 30;  // 2 GiB per archive

  uint64_t max_entry_bytes = kDefaultEntryBytes;
  // Total of all bytes decompressed through one archive handle, failed reads included. A reader that
  // opens the same document twice passes the first handle's remainder to the second.
  uint64_t max_archive_bytes = kDefaultArchiveBytes;
};

class ZipArchive {
 public:
  // Opens `bytes` as an archive. The bytes are borrowed: the caller keeps them alive and unchanged
  // for the life of the returned archive.
  static ZipResult<ZipArchive> open(std::span<const std::byte> bytes, ZipLimits limits = {});
  static ZipResult<ZipArchive> open(std::vector<std::byte>&&,
                                    ZipLimits = {}) = delete;  // would dangle

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  // Number of entries in the central directory.
  uint64_t entry_count() const;
  // Name of entry `index` in archive order; none when the index is out of range or the name unreadable.
  std::optional<std::string> entry_name(uint64_t index) const;
  // Whether the data of entry `index` can be located without decompressing it (its local header is sound).
  bool can_open_raw(uint64_t index) const;
  // Index of the entry with exactly this name (case-sensitive).
  std::optional<uint64_t> locate(std::string_view name) const;
  // The uncompressed size the archive records for an entry (untrusted).
  std::optional<uint64_t> recorded_size(uint64_t index) const;

  // Reads the named entry whole, within the budget. Errors: EntryNotFound, EntryNotOpened (both
  // `is_missing()`), ReadFailed, LimitExceeded.
  ZipResult<std::vector<std::byte>> read(std::string_view name);
  ZipResult<std::vector<std::byte>> read_index(uint64_t index);
  // Reads the named entry whole when it inflates to at most `max_bytes` (and within the budget);
  // a longer one gives LimitExceeded once one byte past `max_bytes` is inflated, whatever the
  // entry records.
  ZipResult<std::vector<std::byte>> read_within(std::string_view name, uint64_t max_bytes);
  // Inflates the named entry as read_within() would, through a small buffer that keeps nothing,
  // and gives the number of bytes it holds, or the error read_within() would give. So an entry is
  // checked (its data, its CRC, its size) without holding it.
  ZipResult<uint64_t> check_within(std::string_view name, uint64_t max_bytes);
  // The first `max_bytes` decompressed bytes of the named entry (all of a shorter one), counted
  // against the archive's budget; the rest is never inflated. Errors: EntryNotFound,
  // EntryNotOpened, ReadFailed, LimitExceeded (the archive budget has less than `max_bytes` left).
  ZipResult<std::vector<std::byte>> read_prefix(std::string_view name, std::size_t max_bytes);

  // Bytes decompressed so far through this handle, counted against `max_archive_bytes`.
  uint64_t bytes_decompressed() const { return bytes_decompressed_; }
  const ZipLimits& limits() const { return limits_; }

 private:
  struct Handle;
  ZipArchive(std::unique_ptr<Handle> handle, ZipLimits limits);
  // Reads entry `index` whole, stopping one byte past `max_bytes` or past the archive's budget.
  ZipResult<std::vector<std::byte>> read_index_within(uint64_t index, uint64_t max_bytes);
  // What a read of at most `max_bytes` may inflate now, and whether the archive's budget or the
  // limits bind it.
  struct ReadAllowance {
    uint64_t allowed = 0;
    bool archive_bound = false;
  };
  ReadAllowance allowance(uint64_t max_bytes) const;
  // The error of a read that inflated past its allowance.
  ZipError past_allowance(uint64_t max_bytes, bool archive_bound) const;

  std::unique_ptr<Handle> handle_;
  ZipLimits limits_;
  uint64_t bytes_decompressed_ = 0;
};

}  // namespace kivo::formats::zip
