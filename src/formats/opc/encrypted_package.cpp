#include "formats/opc/encrypted_package.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace kivo::formats::opc {
namespace {

constexpr std::array<unsigned char, 8> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                                 0xA1, 0xB1, 0x1A, 0xE1};
// The compound file header takes the first 512 bytes; sectors (512 or 4096 bytes) follow it, and
// a directory sector holds entries of 128 bytes, so every entry starts at a multiple of 128.
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kEntrySize = 128;
// Entry layout: the name in UTF-16LE (64 bytes), its length in bytes with the closing NUL
// (16 bits), the object type (8 bits; 2 = stream).
constexpr std::size_t kNameLengthAt = 64;
constexpr std::size_t kObjectTypeAt = 66;
constexpr unsigned char kStreamObject = 2;
constexpr std::string_view kStreamName = "EncryptedPackage";

bool names_encrypted_package(std::span<const std::byte> entry) {
  const std::size_t name_bytes = (kStreamName.size() + 1) * 2;
  const auto byte_at = [&](std::size_t at) { return std::to_integer<unsigned char>(entry[at]); };
  if (byte_at(kNameLengthAt) != name_bytes || byte_at(kNameLengthAt + 1) != 0 ||
      byte_at(kObjectTypeAt) != kStreamObject)
    return false;
  for (std::size_t idx = 0; idx < kStreamName.size(); ++idx) {
    if (byte_at(2 * idx) != static_cast<unsigned char>(kStreamName[idx]) ||
        byte_at(2 * idx + 1) != 0)
      return false;
  }
  return true;
}

}  // namespace

bool is_encrypted_package(std::span<const std::byte> bytes) noexcept {
  if (bytes.size() < kHeaderSize + kEntrySize)
    return false;
  if (!std::equal(kCompoundFileSignature.begin(), kCompoundFileSignature.end(), bytes.begin(),
                  [](unsigned char want, std::byte got) {
                    return std::to_integer<unsigned char>(got) == want;
                  }))
    return false;
  for (std::size_t at = kHeaderSize; at + kEntrySize <= bytes.size(); at += kEntrySize) {
    if (names_encrypted_package(bytes.subspan(at, kEntrySize)))
      return true;
  }
  return false;
}

}  // namespace kivo::formats::opc
