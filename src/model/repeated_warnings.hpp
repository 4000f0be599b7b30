#pragma once
// Warnings about single elements of a document (a cell, a link, a paragraph), each said once
// however many elements give it: a format no cell can show set on every cell of a sheet, or a
// link target missing from every one of 200,000 links, would otherwise give one identical warning
// per element. Warnings alike but for their numbers (the same link target missing under 200,000
// numbered names) are listed a few at a time, and of one kind only so many in all.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/warning.hpp"

namespace kivo::model {

// What the elements giving one warning are called when it is told with their count, outside a
// sheet (whose warnings name "cells").
inline constexpr std::string_view kRepeatedWarningElements = "places";
// Warnings of one kind and page that differ only in their numbers listed at most; the others are
// counted with the first of them.
inline constexpr std::size_t kMaxListedAlike = 20;
// Distinct warnings of one kind listed at most; the others are counted in one warning of their
// kind at the end.
inline constexpr std::size_t kMaxListedWarningsPerKind = 2000;

// The warnings of one part of a document (a sheet, a whole document), in the order of their first
// occurrence. A plain owner of what it holds.
class RepeatedWarnings {
 public:
  // Keeps `warning`, or counts it: with the one of the same kind, page and message kept already;
  // with the first of those alike but for their numbers once kMaxListedAlike of them are kept; in
  // its kind once kMaxListedWarningsPerKind of its kind are kept. A non-empty `fold_key` stands for
  // the message in that comparison: a warning naming each element's value folds by its message
  // without the value.
  void add(Warning warning, std::string_view fold_key = {});
  // Appends the kept warnings to `out` in order, each given by more than one element with " in
  // {count} {elements}" after its message (e.g. "cells"; then " (value of the first)" when their
  // messages differed), the first of warnings alike with those
  // not listed counted after it, then per kind with warnings not listed one that counts them; and
  // forgets them.
  void settle(std::vector<Warning>& out, std::string_view elements);

 private:
  struct Kept {
    Warning warning;
    std::uint64_t count = 0;       // elements giving it
    std::uint64_t alike_left = 0;  // warnings alike to it (it first of them) not listed
    bool messages_differ = false;  // counted warnings whose messages differ from its own
  };
  struct Alike {
    std::size_t first = 0;  // into kept_
    std::size_t listed = 0;
  };
  static constexpr std::size_t kKinds = static_cast<std::size_t>(WarningKind::MalformedContent) + 1;
  std::deque<Kept> kept_;
  std::unordered_map<std::string, std::size_t> by_key_;  // kind, page and message -> into kept_
  std::unordered_map<std::string, Alike> alike_;         // the same, numbers masked
  std::array<std::size_t, kKinds> kept_of_kind_{};
  std::array<std::uint64_t, kKinds> not_kept_of_kind_{};
};

// Folds `warnings` in place as RepeatedWarnings does, keeping their order.
void fold_repeated_warnings(std::vector<Warning>& warnings, std::string_view elements);

}  // namespace kivo::model
