#pragma once
// The section numbers a document has shown so far ("5.4.8", "3.1"), for confirming that a line
// led by such a number continues the document's sequence of heads.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace kivo::structure::detectors {

// The parts of a section number: "5.4.8" is {5, 4, 8}.
using SectionNumber = std::vector<std::uint16_t>;

// The section number opening `text` before a space: at most eight numbers of at most three digits
// joined by full stops, perhaps closed by one ("3 Results", "5.4.8 Scope", "3.4.2. Blood"). Empty
// when the text opens otherwise ("2019 Tax", ".5 mm", "3.1a") or holds the number alone.
SectionNumber section_number_of(std::string_view text);

// True when `next` continues `prev` in a document's numbering: the next number at its depth
// (5.4.8 then 5.4.9), the first number under it (5.4 then 5.4.1), or the next number of one of
// its enclosing sections (5.4.11 then 5.5 or 6).
bool continues(const SectionNumber& prev, const SectionNumber& next);

// The section numbers of numbered heads and of lines set like them, each with the first and last
// place it was met: a page across a document, a line across a page.
class SectionNumbering {
 public:
  // Records a number met at `place`.
  void add(const SectionNumber& number, std::uint32_t place);
  // True when a number met before `place` is one that `number` continues.
  bool continued_before(const SectionNumber& number, std::uint32_t place) const;
  // True when a number met after `place` continues `number`.
  bool continued_after(const SectionNumber& number, std::uint32_t place) const;

 private:
  struct Places {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
  };
  std::map<SectionNumber, Places> places_;
};

}  // namespace kivo::structure::detectors
