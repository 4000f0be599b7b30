/*
 * Tests is_encrypted_package against compound files built byte by byte: a signature, then one
 * directory entry at a chosen offset. The cases move that entry, change its name or object type,
 * drop the signature or shorten the file, so each check in the scan fails on its own.
 */
#include "formats/opc/encrypted_package.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kivo::formats::opc {
namespace {

// A compound file of `size` bytes: the signature, then a directory entry at `entry_at` naming
// `name` (UTF-16LE, its length with the closing NUL) with object type `type`.
std::vector<std::byte> compound_file(const std::string& name, unsigned char type,
                                     std::size_t entry_at = 640, std::size_t size = 1024,
                                     bool signed_file = true) {
  // The buffer starts zeroed, so the high byte of each UTF-16LE unit, the high byte of the length
  // and every other entry field read as zero.
  std::vector<std::byte> bytes(size);
  const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (signed_file)
    for (std::size_t idx = 0; idx < sizeof signature; ++idx)
      bytes[idx] = std::byte{signature[idx]};
  // An entry that would run past the end is not written, which leaves a signed file with no named
  // entry; the 512-byte case relies on this.
  if (entry_at + 128 > size)
    return bytes;
  for (std::size_t idx = 0; idx < name.size(); ++idx)
    bytes[entry_at + 2 * idx] = std::byte(static_cast<unsigned char>(name[idx]));
  // Only the low byte of the length is written: "EncryptedPackage" gives (16 + 1) * 2 = 34, and a
  // name of 16 characters plus "2" gives 36, which the scan rejects.
  bytes[entry_at + 64] = std::byte(static_cast<unsigned char>((name.size() + 1) * 2));
  bytes[entry_at + 66] = std::byte{type};
  return bytes;
}

// Offset 650 lies off the 128-byte grid that the scan walks from 512, so the entry there is never
// read; 4096 lies on it (512 + 28 * 128), in the slot right after a 4096-byte sector.
TEST(EncryptedPackage, RecognisedByItsStreamInTheDirectory) {
  const struct {
    const char* name;
    std::vector<std::byte> bytes;
    bool encrypted;
  } cases[] = {
      {"encrypted package stream", compound_file("EncryptedPackage", 2), true},
      {"entry in a later directory slot", compound_file("EncryptedPackage", 2, 4096, 8192), true},
      {"a storage of that name", compound_file("EncryptedPackage", 1), false},
      {"another stream", compound_file("Workbook", 2), false},
      {"a longer name that starts the same", compound_file("EncryptedPackage2", 2), false},
      {"the name off a directory slot", compound_file("EncryptedPackage", 2, 650), false},
      {"no compound file signature", compound_file("EncryptedPackage", 2, 640, 1024, false), false},
      {"only a header", compound_file("EncryptedPackage", 2, 640, 512), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_encrypted_package(c.bytes), c.encrypted) << c.name;
}

}  // namespace
}  // namespace kivo::formats::opc
