// Real numbers read as the PDF library reads them, the plain ones without its general conversion.
//
// The library's lexer turns every real number of a content stream into a float through fz_atof,
// a correctly rounded conversion that costs a few hundred instructions a number. Most numbers are
// plain decimals: an optional minus, at most 10 digits after the point and a value whose digits,
// read as one integer M, stay below 2^24. Such a number is M / 10^k with both M and 10^k exact
// floats (5^10 < 2^24), so one float division, itself correctly rounded, gives the library's float
// bit for bit (checked for every M below 2^24 and every k up to 10). Anything else goes to the
// library's own reading.
//
// The link wraps fz_atof (--wrap in the build), so that the library's callers reach
// __wrap_fz_atof here and __real_fz_atof is the library's.

#include "formats/pdf/engine/short_reals.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" float __real_fz_atof(const char* text);  // NOLINT(bugprone-reserved-identifier)

namespace {

constexpr float kPowersOfTen[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F,
                                  1e6F, 1e7F, 1e8F, 1e9F, 1e10F};
constexpr int kMaxFractionDigits = 10;
constexpr std::uint32_t kExactBelow = std::uint32_t{1} << 24;

// The float of a plain decimal ("-12.5", ".5", "3."), or false when `text` is anything else or its
// digits reach 2^24.
bool read_plain_decimal(const char* text, float& value) noexcept {
  const char* at = text;
  const bool negative = *at == '-';
  at += negative ? 1 : 0;
  // Up to 18 digits fit the integer whatever they are; more are left to the library.
  constexpr std::ptrdiff_t kMaxDigits = 18;
  std::uint64_t digits = 0;
  const char* const whole_start = at;
  while (*at >= '0' && *at <= '9')
    digits = digits * 10 + static_cast<std::uint64_t>(*at++ - '0');
  std::ptrdiff_t digit_count = at - whole_start;
  std::ptrdiff_t fraction_digits = 0;
  if (*at == '.') {
    const char* const fraction_start = ++at;
    while (*at >= '0' && *at <= '9' && at - fraction_start < kMaxFractionDigits)
      digits = digits * 10 + static_cast<std::uint64_t>(*at++ - '0');
    fraction_digits = at - fraction_start;
    digit_count += fraction_digits;
  }
  if (*at != '\0' || digit_count == 0 || digit_count > kMaxDigits || digits >= kExactBelow)
    return false;
  const float magnitude = static_cast<float>(digits) / kPowersOfTen[fraction_digits];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

extern "C" float __wrap_fz_atof(const char* text) {  // NOLINT(bugprone-reserved-identifier)
  float value = 0.0F;
  if (text != nullptr && read_plain_decimal(text, value)) {
    errno = 0;  // as the library's reading leaves it for such a number
    return value;
  }
  return __real_fz_atof(text);
}

namespace kivo::formats::pdf::engine {

bool engine_reads_short_reals() {
  return true;
}

}  // namespace kivo::formats::pdf::engine
