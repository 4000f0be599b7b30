/*
 * Tests ZipArchive against archives that write_zip builds in memory. Each test writes entries,
 * sometimes damages or patches the bytes, then opens the archive and checks listing, lookup, reads
 * and error kinds. Limits are observed through bytes_decompressed, a counter the archive keeps
 * across every read, check and prefix read of one opened archive, so the order of calls within a
 * test matters. zeros entries let a small archive inflate to hundreds of megabytes without the
 * writer holding that data.
 */
#include "formats/zip/zip_archive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "formats/zip/zip_writer.hpp"

namespace kivo::formats::zip {
namespace {

// Deflates by default. Pass false to store the data as is, which the damage tests need so their
// text appears literally in the archive bytes.
ZipEntrySpec entry(std::string name, std::string data, bool deflate = true) {
  ZipEntrySpec entry_input;
  entry_input.name = std::move(name);
  entry_input.data = std::move(data);
  entry_input.deflate = deflate;
  return entry_input;
}

// With zero_bytes set the writer generates the content, so data stays empty.
ZipEntrySpec zeros(std::string name, uint64_t count) {
  ZipEntrySpec entry_input;
  entry_input.name = std::move(name);
  entry_input.zero_bytes = count;
  return entry_input;
}

// The writer deflates this entry and then encrypts it with the traditional PKWARE scheme. The
// archive reports such an entry as unopenable, not as damaged.
ZipEntrySpec encrypted(std::string name, std::string data, std::string password) {
  ZipEntrySpec entry_input = entry(std::move(name), std::move(data));
  entry_input.password = std::move(password);
  return entry_input;
}

// A failed write records a test failure but still returns an empty vector, so the test carries on.
std::vector<std::byte> make_zip(std::vector<ZipEntrySpec> entries) {
  std::optional<std::vector<std::byte>> bytes = write_zip(entries);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<std::byte>{});
}

std::string as_text(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Offset of the first occurrence of `needle` in the archive bytes.
size_t find_bytes(const std::vector<std::byte>& haystack, std::string_view needle) {
  // Searches a text copy of the bytes, so a needle can only be found in data that was stored
  // uncompressed.
  const std::string text = as_text(haystack);
  const size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos);
  return at;
}

TEST(ZipArchive, ListsLocatesAndReadsEntries) {
  const auto bytes = make_zip({entry("[Content_Types].xml", "<Types/>"),
                               entry("word/document.xml", "<w:document/>", false),
                               entry("word/media/image1.png", std::string(100000, 'x'))});
  ZipResult<ZipArchive> opened = ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok()) << opened.error().description;
  ZipArchive& archive = opened.value();

  ASSERT_EQ(archive.entry_count(), 3u);
  EXPECT_EQ(archive.entry_name(0), "[Content_Types].xml");
  EXPECT_EQ(archive.entry_name(1), "word/document.xml");
  // Index 3 is one past the last of three entries and gives nullopt instead of failing.
  EXPECT_EQ(archive.entry_name(3), std::nullopt);
  EXPECT_TRUE(archive.can_open_raw(1));
  EXPECT_EQ(archive.locate("word/document.xml"), 1u);
  // Lookup is by exact name, so a name that differs only in case does not match.
  EXPECT_EQ(archive.locate("Word/Document.xml"), std::nullopt);
  // This is the size recorded in the headers, obtained without inflating anything.
  EXPECT_EQ(archive.recorded_size(2), 100000u);

  auto document = archive.read("word/document.xml");
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(as_text(document.value()), "<w:document/>");
  auto image = archive.read("word/media/image1.png");
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(as_text(image.value()), std::string(100000, 'x'));
  // The counter includes stored entries: 100000 bytes for the image plus the 13 bytes of
  // "<w:document/>". The content types entry was never read.
  EXPECT_EQ(archive.bytes_decompressed(), 100000u + 13u);
}

TEST(ZipArchive, RefusesBytesThatAreNoArchive) {
  // A lone local-header signature and plain text both fail at open, before any entry is touched.
  for (std::string_view input :
       {std::string_view("PK\x03\x04", 4), std::string_view("plain text, not a zip archive")}) {
    auto opened = ZipArchive::open(std::as_bytes(std::span(input.data(), input.size())));
    ASSERT_FALSE(opened.ok()) << input;
    EXPECT_EQ(opened.error().kind, ZipErrorKind::OpenFailed);
    EXPECT_FALSE(opened.error().description.empty());
  }
}

// Missing and unopenable entries are told apart from entries whose data is damaged.
TEST(ZipArchive, TellsMissingAndUnopenableFromReadFailures) {
  // plain.xml is stored, so its text lies in the archive bytes where find_bytes can reach it.
  auto bytes = make_zip({entry("plain.xml", "<a>hello hello hello</a>", false),
                         encrypted("secret.xml", "<a/>", "pw")});
  // Damage the stored entry's data: its CRC no longer matches.
  bytes[find_bytes(bytes, "hello hello")] = std::byte{'J'};
  auto opened = ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok());
  ZipArchive& archive = opened.value();

  auto absent = archive.read("nothing.xml");
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().kind, ZipErrorKind::EntryNotFound);
  // is_missing is true for an absent entry and for one that cannot be opened, so callers can treat
  // both as not there.
  EXPECT_TRUE(absent.error().is_missing());

  auto encrypted = archive.read("secret.xml");
  ASSERT_FALSE(encrypted.ok());
  EXPECT_EQ(encrypted.error().kind, ZipErrorKind::EntryNotOpened);
  EXPECT_TRUE(encrypted.error().is_missing());

  // The damage shows only on read, as a CRC mismatch of kind ReadFailed, which does not count as
  // missing.
  auto corrupt = archive.read("plain.xml");
  ASSERT_FALSE(corrupt.ok());
  EXPECT_EQ(corrupt.error().kind, ZipErrorKind::ReadFailed);
  EXPECT_FALSE(corrupt.error().is_missing());
  EXPECT_NE(corrupt.error().description.find("CRC"), std::string::npos)
      << corrupt.error().description;
}

// A small archive expanding to 600 MiB is refused at the 512 MiB entry limit, without trusting sizes.
TEST(ZipArchive, RefusesZipBombAtEntryLimit) {
  // 600 << 20 is 600 MiB of zeros, which deflate shrinks below the 4 MiB asserted next.
  const auto bytes = make_zip(
      {zeros("word/document.xml", uint64_t{600} << 20), entry("word/styles.xml", "<styles/>")});
  EXPECT_LT(bytes.size(), size_t{4} << 20);
  auto opened = ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok());
  ZipArchive& archive = opened.value();
  auto bomb = archive.read("word/document.xml");
  ASSERT_FALSE(bomb.ok());
  EXPECT_EQ(bomb.error().kind, ZipErrorKind::LimitExceeded);
  EXPECT_EQ(bomb.error().description, "entry exceeds the decompression limit of 536870912 bytes");
  // Inflation stops at most one byte past the 536870912-byte default entry limit, so the counter
  // never nears 600 MiB.
  EXPECT_LE(archive.bytes_decompressed(), ZipLimits::kDefaultEntryBytes + 1);
  // A refused entry does not spoil the archive: a later read within the limits still succeeds.
  EXPECT_TRUE(archive.read("word/styles.xml").ok());
}

TEST(ZipArchive, EnforcesTheArchiveBudgetAcrossReads) {
  const auto bytes =
      make_zip({zeros("a", 3000), zeros("b", 3000), zeros("c", 3000), entry("small", "xy")});
  auto opened =
      ZipArchive::open(bytes, ZipLimits{.max_entry_bytes = 3000, .max_archive_bytes = 7000});
  ASSERT_TRUE(opened.ok());
  ZipArchive& archive = opened.value();
  EXPECT_TRUE(archive.read("a").ok());
  EXPECT_TRUE(archive.read("b").ok());
  auto third = archive.read("c");
  ASSERT_FALSE(third.ok());
  EXPECT_EQ(third.error().description, "archive exceeds the decompression limit of 7000 bytes");
  // The budget is spent: even a tiny entry now fails.
  auto after = archive.read("small");
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().kind, ZipErrorKind::LimitExceeded);

  auto per_entry =
      ZipArchive::open(bytes, ZipLimits{.max_entry_bytes = 2999, .max_archive_bytes = 1 << 20});
  ASSERT_TRUE(per_entry.ok());
  EXPECT_EQ(per_entry.value().read("a").error().kind, ZipErrorKind::LimitExceeded);
  EXPECT_TRUE(per_entry.value().read("small").ok());
}

// A read within a bound stops one byte past it, whatever size the entry records.
TEST(ZipArchive, ReadsWithinABoundAndStopsPastIt) {
  // 64 << 20 is 64 MiB, far past the 4096-byte bound used below.
  const auto bytes = make_zip({zeros("big", uint64_t{64} << 20), zeros("a", 3000)});
  auto opened = ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok());
  ZipArchive& archive = opened.value();
  auto past = archive.read_within("big", 4096);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().kind, ZipErrorKind::LimitExceeded);
  EXPECT_EQ(past.error().description, "entry inflates past 4096 bytes");
  // The bound is enforced while inflating, so at most 4097 bytes were produced rather than 64 MiB.
  EXPECT_LE(archive.bytes_decompressed(), 4097u);
  // An entry of exactly the bound succeeds; only going past it fails.
  auto exact = archive.read_within("a", 3000);
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact.value().size(), 3000u);
  EXPECT_EQ(archive.read_within("missing", 10).error().kind, ZipErrorKind::EntryNotFound);
}

// A check inflates as a read within the same bound does, keeping nothing, and fails alike.
TEST(ZipArchive, ChecksWithinABoundAsAReadDoes) {
  // crc is stored so that its text can be damaged in place.
  auto bytes = make_zip({zeros("big", uint64_t{64} << 20), zeros("a", 3000),
                         entry("crc", "damaged payload", false)});
  bytes[find_bytes(bytes, "damaged")] = std::byte{'D'};  // the CRC no longer matches
  auto opened = ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok());
  ZipArchive& archive = opened.value();
  auto past = archive.check_within("big", 4096);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().kind, ZipErrorKind::LimitExceeded);
  EXPECT_EQ(past.error().description, "entry inflates past 4096 bytes");
  // Exactly one byte past the bound was inflated before the check stopped.
  EXPECT_EQ(archive.bytes_decompressed(), 4097u);
  auto exact = archive.check_within("a", 3000);
  ASSERT_TRUE(exact.ok());
  // A check returns the inflated size instead of the data.
  EXPECT_EQ(exact.value(), 3000u);
  // Checks spend the shared counter just as reads do: 4097 + 3000.
  EXPECT_EQ(archive.bytes_decompressed(), 4097u + 3000u);
  auto damaged = archive.check_within("crc", 100);
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().kind, ZipErrorKind::ReadFailed);
  // A check and a read of the same damaged entry give the same error text.
  EXPECT_EQ(damaged.error().description, archive.read_within("crc", 100).error().description);
  EXPECT_EQ(archive.check_within("missing", 10).error().kind, ZipErrorKind::EntryNotFound);
}

// The first bytes of an entry cost only themselves, however far the entry would inflate.
TEST(ZipArchive, ReadsThePrefixOfAnEntryAlone) {
  // The entry holds 64 MiB of zeros, yet only the requested prefix is inflated and counted.
  ZipEntrySpec bomb = zeros("media/bomb.png", uint64_t{64} << 20);
  const auto bytes = make_zip({bomb, entry("short", "xy"), zeros("c", 3000)});
  // The budget of 3020 covers 16 bytes for the prefix, 2 for short and 3000 for c, leaving 2 to
  // spare.
  auto opened =
      ZipArchive::open(bytes, ZipLimits{.max_entry_bytes = 1 << 20, .max_archive_bytes = 3020});
  ASSERT_TRUE(opened.ok());
  ZipArchive& archive = opened.value();
  auto head = archive.read_prefix("media/bomb.png", 16);
  ASSERT_TRUE(head.ok());
  // The expected value is sixteen zero bytes, the head of the zeros entry.
  EXPECT_EQ(head.value(), std::vector<std::byte>(16));
  EXPECT_EQ(archive.bytes_decompressed(), 16u);
  // An entry shorter than the prefix comes back whole, here 2 bytes.
  auto whole = archive.read_prefix("short", 16);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(as_text(whole.value()), "xy");
  EXPECT_EQ(archive.read_prefix("absent", 16).error().kind, ZipErrorKind::EntryNotFound);
  EXPECT_TRUE(archive.read("c").ok());  // 3018 of 3020 bytes spent
  // Only 2 bytes of budget remain, and the 16-byte prefix request is refused even though short
  // holds just 2.
  EXPECT_EQ(archive.read_prefix("short", 16).error().kind, ZipErrorKind::LimitExceeded);
}

// A recorded size of about 4 GiB in a tiny archive must not be used to size the buffer.
TEST(ZipArchive, IgnoresALyingRecordedSize) {
  // The entry is stored, so its compressed size stays the true 4 bytes while only the uncompressed
  // size is made to lie.
  auto bytes = make_zip({entry("part.xml", "<a/>", false)});
  // Patch the uncompressed size (4 bytes after the compressed size) in the local and central headers.
  auto patch = [&](size_t header_at, size_t size_field_offset) {
    const uint32_t lie = 0xFFFFFFF0u;
    std::memcpy(bytes.data() + header_at + size_field_offset, &lie, sizeof lie);
  };
  const std::string text = as_text(bytes);
  // Offset 22 in a local file header and offset 24 in a central directory header hold the
  // uncompressed size.
  patch(text.find("PK\x03\x04"), 22);
  patch(text.find("PK\x01\x02"), 24);
  auto opened = ZipArchive::open(bytes);
  ASSERT_TRUE(opened.ok()) << opened.error().description;
  // open accepts the header values as given, so the false size shows up in recorded_size.
  EXPECT_EQ(opened.value().recorded_size(0), 0xFFFFFFF0u);
  auto part = opened.value().read("part.xml");
  // libzip notices the inconsistency or returns the real four bytes; either way nothing huge is allocated.
  if (part.ok()) {
    EXPECT_EQ(as_text(part.value()), "<a/>");
  } else {
    // If the read fails, the failure must be a read error and not be reported as missing.
    EXPECT_FALSE(part.error().is_missing());
  }
}

}  // namespace
}  // namespace kivo::formats::zip
