/*
 * Writes ZIP archives into memory with libzip. write_zip opens a growable buffer source as the
 * output and adds one entry per ZipEntrySpec, in the given order. For each entry it sets the time,
 * the compression and any encryption, then closes the archive to write it and reads the whole
 * buffer back into a vector. An entry's content comes either from its data string or from a
 * callback source that generates zeros on demand. Any libzip failure discards the archive and
 * returns nullopt.
 */
#include "formats/zip/zip_writer.hpp"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

namespace kivo::formats::zip {

namespace {

// A source producing `size` zero bytes without holding them, so an entry of gigabytes costs no memory.
struct ZeroSource {
  // Total number of zeros to produce.
  uint64_t size = 0;
  // Bytes produced so far. It is reset on each open, so the source can be read more than once.
  uint64_t position = 0;
};

// libzip calls this for every source command, passing as user the ZeroSource given at creation.
zip_int64_t zero_source_callback(void* user, void* data, zip_uint64_t length,
                                 zip_source_cmd_t command) {
  auto* source = static_cast<ZeroSource*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN: source->position = 0; return 0;
    case ZIP_SOURCE_READ: {
      // Never yields more than what remains: with size 10 and position 8, a request for 4096 gives
      // 2, and 0 at the end signals end of data.
      const uint64_t count = std::min<uint64_t>(length, source->size - source->position);
      std::memset(data, 0, static_cast<size_t>(count));
      source->position += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      // Only the size and a modification time of 0 are marked valid, so the entry carries no clock
      // time.
      stat->size = source->size;
      stat->mtime = 0;
      stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return 2 * static_cast<zip_int64_t>(sizeof(int));
    case ZIP_SOURCE_FREE: {
      // Ownership passed to the archive library at creation; it hands the state back here once.
      std::unique_ptr<ZeroSource> owned(source);
      return 0;
    }
    // Declares the commands this callback handles; any other command reaches the default case and
    // returns -1.
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default: return -1;
  }
}

// Returns a source for zip_file_add, or null on failure.
zip_source_t* entry_source(zip_t* archive, const ZipEntrySpec& entry) {
  if (entry.zero_bytes > 0) {
    auto state = std::make_unique<ZeroSource>();
    state->size = entry.zero_bytes;
    zip_source_t* source = zip_source_function(archive, zero_source_callback, state.get());
    // The state is released only once libzip holds it; if creation fails, the unique_ptr frees it
    // here.
    if (source != nullptr)
      state.release();
    return source;
  }
  // With freep 0, libzip neither copies nor frees the string, so entry.data must stay alive until
  // zip_close. The specs outlive the close inside write_zip, so this holds.
  return zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
}

}  // namespace

std::optional<std::vector<std::byte>> write_zip(std::span<const ZipEntrySpec> entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (sink == nullptr)
    return std::nullopt;
  // zip_close would otherwise free the sink along with the archive. The extra reference keeps its
  // bytes readable afterwards, and the guard drops that reference on return.
  zip_source_keep(sink);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> sink_guard(sink, zip_source_free);

  zip_error_init(&error);
  // ZIP_TRUNCATE starts an empty archive over the empty buffer.
  zip_t* writer = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (writer == nullptr)
    return std::nullopt;
  for (const ZipEntrySpec& entry : entries) {
    zip_source_t* source = entry_source(writer, entry);
    if (source == nullptr) {
      zip_discard(writer);
      return std::nullopt;
    }
    const zip_int64_t index = zip_file_add(writer, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add does not take the source when it fails, so it is freed here.
      zip_source_free(source);
      zip_discard(writer);
      return std::nullopt;
    }
    const auto entry_index = static_cast<zip_uint64_t>(index);
    // Time 0 keeps each entry's time independent of when the archive was written.
    zip_file_set_mtime(writer, entry_index, 0, 0);
    const bool configured =
        zip_set_file_compression(writer, entry_index, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 entry.deflate ? 1 : 0) == 0 &&
        (entry.password.empty() || zip_file_set_encryption(writer, entry_index, ZIP_EM_TRAD_PKWARE,
                                                           entry.password.c_str()) == 0);
    if (!configured) {
      zip_discard(writer);
      return std::nullopt;
    }
  }
  // zip_close writes the whole archive into the sink. When it fails, the archive is still open and
  // must be discarded.
  if (zip_close(writer) != 0) {
    zip_discard(writer);
    return std::nullopt;
  }

  if (zip_source_open(sink) != 0)
    return std::nullopt;
  // Seeking to the end gives the written length; seeking back to the start prepares the read.
  zip_source_seek(sink, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(sink);
  zip_source_seek(sink, 0, SEEK_SET);
  std::vector<std::byte> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  const zip_int64_t got = zip_source_read(sink, bytes.data(), bytes.size());
  zip_source_close(sink);
  // A short read gives nullopt rather than a truncated archive.
  if (got != size)
    return std::nullopt;
  return bytes;
}

}  // namespace kivo::formats::zip
