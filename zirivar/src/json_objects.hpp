#pragma once
// Python objects straight from a JSON text, as json.loads builds them, without first making a
// Python str of the whole text.

#include "py_ref.hpp"

#include <memory>
#include <string_view>

namespace zirivar {

// The objects json.loads gives for `text` (UTF-8): dict (keys in text order), list, str, int,
// float, True, False, None; object keys with equal text share one str, as json.loads shares them,
// and so do many equal short strings and equal floats.
// A text that is not JSON raises ValueError. The interpreter lock must be held.
PyRef objects_from_json(std::string_view text);

// Objects from JSON texts one after the other (the parts of one large document), as
// objects_from_json makes them, with keys and short values shared across the texts. The cyclic
// garbage collector is off while this lives: the objects hold no cycles, so a collection among
// them finds nothing, yet it would walk the growing tree again and again (half the time of a
// large to_json()). The interpreter lock must be held throughout.
class JsonObjects {
 public:
  JsonObjects();
  ~JsonObjects();
  JsonObjects(const JsonObjects&) = delete;
  JsonObjects& operator=(const JsonObjects&) = delete;

  // The objects of one text; ValueError when it is not JSON.
  PyRef parse(std::string_view text);

 private:
  // Turns the collector off, and back on at the end when it was on.
  class CollectorPause {
   public:
    CollectorPause();
    ~CollectorPause();
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

   private:
    bool was_enabled_;
  };
  struct Builder;

  CollectorPause paused_;  // first made, last gone
  std::unique_ptr<Builder> builder_;
};

}  // namespace zirivar
