#pragma once
// Python objects straight from a JSON text, as json.loads builds them, without first making a
// Python str of the whole text.

#include "py_ref.hpp"

#include <string_view>

namespace zirivar {

// The objects json.loads gives for `text` (UTF-8): dict (keys in text order), list, str, int,
// float, True, False, None; object keys with equal text share one str, as json.loads shares them.
// A text that is not JSON raises ValueError. The interpreter lock must be held.
PyRef objects_from_json(std::string_view text);

}  // namespace zirivar
