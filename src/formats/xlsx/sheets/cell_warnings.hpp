#pragma once
// Warnings about single cells of one sheet, each said once however many cells give it: a format
// that no cell can show, set on every cell of a sheet, would otherwise give one identical warning
// per cell.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/warning.hpp"

namespace kivo::formats::xlsx::sheets {

// The warnings of one sheet's cells, in the order of their first occurrence. A plain owner of what
// it holds; one per sheet read.
class CellWarnings {
 public:
  // Keeps `warning`, or counts it when one with the same fold key is kept already (the cells of one
  // sheet share its page, and a message names its kind). The key is the message when empty; a
  // warning naming each cell's value is folded by its message without the value.
  void add(model::Warning warning, std::string fold_key = {});
  // Appends the kept warnings to `out` in order, each given by more than one cell with " in
  // {count} cells" after its message (and " (value of the first)" when their messages differed),
  // and forgets them.
  void settle(std::vector<model::Warning>& out);

 private:
  struct Kept {
    model::Warning warning;
    std::string fold_key;
    std::uint64_t count = 0;
    bool messages_differ = false;
  };
  std::deque<Kept> kept_;  // a deque: the keys below view its fold keys, which must not move
  std::unordered_map<std::string_view, std::size_t> by_key_;  // index into kept_
};

}  // namespace kivo::formats::xlsx::sheets
