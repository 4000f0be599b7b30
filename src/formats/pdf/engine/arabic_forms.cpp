/*
 * Maps an Arabic presentation-form code point to the letter, or lam-alef letter pair, it is a form
 * of. It does this by binary search over a table of inclusive code point runs sorted by start,
 * where every form in a run shares one letter string. Characters outside every run map to an empty
 * view, including gaps between runs and the base letters themselves.
 */
#include "formats/pdf/engine/arabic_forms.hpp"

#include <algorithm>
#include <array>

namespace kivo::formats::pdf::engine::detail {
namespace {

// A run of consecutive forms of one letter (or ligature): first..last stand for `letters`.
struct FormRun {
  // Inclusive bounds: a run with a single form has first equal to last.
  char32_t first;
  char32_t last;
  // Views static string literals, so the views handed back stay valid for the whole program.
  std::u32string_view letters;
};

// Sorted by first; runs never overlap.
constexpr std::array kFormRuns{
    // Persian and Urdu letters (Arabic Presentation Forms-A).
    FormRun{0xFB50, 0xFB51, U"\u0671"}, FormRun{0xFB52, 0xFB55, U"\u067B"},
    FormRun{0xFB56, 0xFB59, U"\u067E"}, FormRun{0xFB5A, 0xFB5D, U"\u0680"},
    FormRun{0xFB5E, 0xFB61, U"\u067A"}, FormRun{0xFB62, 0xFB65, U"\u067F"},
    FormRun{0xFB66, 0xFB69, U"\u0679"}, FormRun{0xFB6A, 0xFB6D, U"\u06A4"},
    FormRun{0xFB6E, 0xFB71, U"\u06A6"}, FormRun{0xFB72, 0xFB75, U"\u0684"},
    FormRun{0xFB76, 0xFB79, U"\u0683"}, FormRun{0xFB7A, 0xFB7D, U"\u0686"},
    FormRun{0xFB7E, 0xFB81, U"\u0687"}, FormRun{0xFB82, 0xFB83, U"\u068D"},
    FormRun{0xFB84, 0xFB85, U"\u068C"}, FormRun{0xFB86, 0xFB87, U"\u068E"},
    FormRun{0xFB88, 0xFB89, U"\u0688"}, FormRun{0xFB8A, 0xFB8B, U"\u0698"},
    FormRun{0xFB8C, 0xFB8D, U"\u0691"}, FormRun{0xFB8E, 0xFB91, U"\u06A9"},
    FormRun{0xFB92, 0xFB95, U"\u06AF"}, FormRun{0xFB96, 0xFB99, U"\u06B3"},
    FormRun{0xFB9A, 0xFB9D, U"\u06B1"}, FormRun{0xFB9E, 0xFB9F, U"\u06BA"},
    FormRun{0xFBA0, 0xFBA3, U"\u06BB"}, FormRun{0xFBA4, 0xFBA5, U"\u06C0"},
    FormRun{0xFBA6, 0xFBA9, U"\u06C1"}, FormRun{0xFBAA, 0xFBAD, U"\u06BE"},
    FormRun{0xFBAE, 0xFBAF, U"\u06D2"}, FormRun{0xFBB0, 0xFBB1, U"\u06D3"},
    FormRun{0xFBFC, 0xFBFF, U"\u06CC"},
    // Arabic letters (Arabic Presentation Forms-B).
    FormRun{0xFE80, 0xFE80, U"\u0621"}, FormRun{0xFE81, 0xFE82, U"\u0622"},
    FormRun{0xFE83, 0xFE84, U"\u0623"}, FormRun{0xFE85, 0xFE86, U"\u0624"},
    FormRun{0xFE87, 0xFE88, U"\u0625"}, FormRun{0xFE89, 0xFE8C, U"\u0626"},
    FormRun{0xFE8D, 0xFE8E, U"\u0627"}, FormRun{0xFE8F, 0xFE92, U"\u0628"},
    FormRun{0xFE93, 0xFE94, U"\u0629"}, FormRun{0xFE95, 0xFE98, U"\u062A"},
    FormRun{0xFE99, 0xFE9C, U"\u062B"}, FormRun{0xFE9D, 0xFEA0, U"\u062C"},
    FormRun{0xFEA1, 0xFEA4, U"\u062D"}, FormRun{0xFEA5, 0xFEA8, U"\u062E"},
    FormRun{0xFEA9, 0xFEAA, U"\u062F"}, FormRun{0xFEAB, 0xFEAC, U"\u0630"},
    FormRun{0xFEAD, 0xFEAE, U"\u0631"}, FormRun{0xFEAF, 0xFEB0, U"\u0632"},
    FormRun{0xFEB1, 0xFEB4, U"\u0633"}, FormRun{0xFEB5, 0xFEB8, U"\u0634"},
    FormRun{0xFEB9, 0xFEBC, U"\u0635"}, FormRun{0xFEBD, 0xFEC0, U"\u0636"},
    FormRun{0xFEC1, 0xFEC4, U"\u0637"}, FormRun{0xFEC5, 0xFEC8, U"\u0638"},
    FormRun{0xFEC9, 0xFECC, U"\u0639"}, FormRun{0xFECD, 0xFED0, U"\u063A"},
    FormRun{0xFED1, 0xFED4, U"\u0641"}, FormRun{0xFED5, 0xFED8, U"\u0642"},
    FormRun{0xFED9, 0xFEDC, U"\u0643"}, FormRun{0xFEDD, 0xFEE0, U"\u0644"},
    FormRun{0xFEE1, 0xFEE4, U"\u0645"}, FormRun{0xFEE5, 0xFEE8, U"\u0646"},
    FormRun{0xFEE9, 0xFEEC, U"\u0647"}, FormRun{0xFEED, 0xFEEE, U"\u0648"},
    FormRun{0xFEEF, 0xFEF0, U"\u0649"}, FormRun{0xFEF1, 0xFEF4, U"\u064A"},
    FormRun{0xFEF5, 0xFEF6, U"\u0644\u0622"}, FormRun{0xFEF7, 0xFEF8, U"\u0644\u0623"},
    FormRun{0xFEF9, 0xFEFA, U"\u0644\u0625"}, FormRun{0xFEFB, 0xFEFC, U"\u0644\u0627"},
};

}  // namespace

std::u32string_view arabic_form_letters(char32_t ch) noexcept {
  // Finds the first run starting after ch; the run just before it is the only one that can hold
  // ch, which relies on the table being sorted with no overlaps. For 0xFE8E the first run after
  // starts at 0xFE8F, so the candidate is 0xFE8D..0xFE8E.
  const auto after = std::upper_bound(kFormRuns.begin(), kFormRuns.end(), ch,
                                      [](char32_t c, const FormRun& run) { return c < run.first; });
  // A character below the first run's start, such as ASCII 'a', has no candidate run.
  if (after == kFormRuns.begin())
    return {};
  const FormRun& run = *std::prev(after);
  // ch can still lie past the candidate's end: 0xFBB2 gets the run 0xFBB0..0xFBB1 and returns
  // empty.
  return ch <= run.last ? run.letters : std::u32string_view{};
}

}  // namespace kivo::formats::pdf::engine::detail
