#pragma once
// Helpers of the heading detector: the page's level map and the character census of a candidate.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::structure::detectors::heading {

// One level-map entry: a heading font size and its level (1..6).
struct LevelEntry {
  float size = 0.0f;
  std::uint8_t level = 1;
};

// The page's heading sizes, largest first: every text primitive's size of at least body_size x
// min_size_ratio, sizes within 0.5 of a larger kept size dropped, levels 1, 2, ... capped at 6.
std::vector<LevelEntry> build_level_map(std::span<const model::Primitive> primitives,
                                        float body_size, float min_size_ratio);

// The level map of a list of heading sizes: largest first, sizes within 0.5 of a larger kept size
// dropped, levels 1, 2, ... capped at 6.
std::vector<LevelEntry> level_map_of(std::vector<float> sizes);

// Level of the first entry (largest first) within 0.5 of `size`; 1 when none is.
std::uint8_t level_for(std::span<const LevelEntry> map, float size);

// What the heading rules need to know about a candidate's characters.
struct TextCensus {
  std::size_t chars = 0;     // Unicode scalar values
  std::size_t letters = 0;   // Alphabetic
  std::size_t capitals = 0;  // letters that are also Uppercase
  std::size_t words = 0;     // white-space separated
  bool has_colon = false;
  bool has_comma = false;
  char32_t first = 0;  // first character, 0 for empty text
  char32_t last = 0;   // last character, 0 for empty text
};

TextCensus census_of(std::string_view text);

// True when a sentence ends inside the text: a full stop after a small letter, then a space.
bool has_inner_sentence(std::string_view text);

// True for A to Z and for non-ASCII characters with the Uppercase property.
bool is_upper_start(char32_t ch);

// The length of a subsection number opening `text` ("3.1", "4.2.1", "3.1." before a space or the
// text's end): two or more numbers of at most three digits joined by full stops. 0 when the text
// opens otherwise ("3 Results", "3. Scope", "2019.1").
std::size_t subsection_number_length(std::string_view text);

// The length of a section label opening `text` and the spaces after it: a section number ("2",
// "3.1", "3.4.2."), a Roman numeral in capitals closed by a full stop ("IV.") or one capital closed
// by a full stop ("A."), followed by a space. 0 when the text opens otherwise or is the label alone.
std::size_t section_label_length(std::string_view text);

// True for a date line under a title ("March 3, 2016", "12 Jan 2020"): at most five words, one
// of them a year from 1900 to 2099 and one an English month name or its abbreviation.
bool is_date_line(std::string_view line);

// True for a copyright notice ("\u00a9 The Document Society 07/2012", "(c) 2020 Lee",
// "Copyright 2016 Ann Lee").
bool is_notice_line(std::string_view line);

}  // namespace kivo::structure::detectors::heading
