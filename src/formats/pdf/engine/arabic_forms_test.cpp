#include "formats/pdf/engine/arabic_forms.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kivo::formats::pdf::engine::detail {
namespace {

TEST(ArabicForms, FormsReadAsTheirLettersAndOtherCharactersAsNothing) {
  const struct {
    char32_t form;
    std::u32string letters;
  } cases[] = {
      {0xFE80, U"\u0621"},        // hamza, a single form
      {0xFE8D, U"\u0627"},        // alef isolated ...
      {0xFE8E, U"\u0627"},        // ... and final
      {0xFE8F, U"\u0628"},        // beh, the next run
      {0xFEF4, U"\u064A"},        // yeh medial, the last single letter
      {0xFEFB, U"\u0644\u0627"},  // lam-alef ligature
      {0xFBAB, U"\u06BE"},        // heh doachashmee final
      {0xFBFE, U"\u06CC"},        // farsi yeh medial
      {0xFB8E, U"\u06A9"},        // keheh isolated
      {0x0627, U""},              // a letter itself
      {0xFEFD, U""},              // past the last form
      {0xFBB2, U""},              // a gap between the runs
      {U'a', U""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::u32string(arabic_form_letters(c.form)), c.letters) << std::hex << static_cast<unsigned>(c.form);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
