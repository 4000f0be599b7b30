/*
 * Converts UTF-8 text to NFC through ICU. The input is returned as a copy, unchanged, when it is
 * pure ASCII, already normalised, too long for ICU's 32-bit lengths, or when ICU reports a
 * failure.
 */
#include "model/unicode_normalize.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace kivo::model {
namespace {

bool is_ascii(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80)
      return false;
  }
  return true;
}

}  // namespace

std::string to_nfc(std::string_view utf8) {
  if (is_ascii(utf8))
    return std::string(utf8);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr)
    return std::string(utf8);
  if (utf8.size() > static_cast<std::size_t>(INT32_MAX))
    return std::string(utf8);
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  // quickCheck may answer MAYBE, and only a definite YES skips normalisation; status is reset
  // below so that normalize starts from U_ZERO_ERROR.
  if (nfc->quickCheck(text, status) == UNORM_YES && U_SUCCESS(status))
    return std::string(utf8);
  status = U_ZERO_ERROR;
  const icu::UnicodeString normalized = nfc->normalize(text, status);
  if (U_FAILURE(status))
    return std::string(utf8);
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

}  // namespace kivo::model
