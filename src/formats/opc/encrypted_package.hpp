#pragma once
// Recognises an Office Open XML package encrypted with a password. Such a file is not a ZIP
// archive: it is an OLE compound file whose "EncryptedPackage" stream holds the encrypted package
// (and whose "EncryptionInfo" stream says how to decrypt it).

#include <cstddef>
#include <span>

namespace kivo::formats::opc {

// True when `bytes` are an OLE compound file with a stream named "EncryptedPackage" in its
// directory. Reads every 128-byte directory slot once: linear in the size, whatever the content.
[[nodiscard]] bool is_encrypted_package(std::span<const std::byte> bytes) noexcept;

}  // namespace kivo::formats::opc
