#pragma once
// The PDF library's Flate filter, inflating a stream's whole input at once where that gives the
// same bytes and messages as its streaming filter; see flate_streams.cpp.

namespace kivo::formats::pdf::engine {

// True when the engine's Flate filter takes the place of the PDF library's. Calling it also keeps
// the filter's object in every static link.
bool engine_inflates_whole_streams();

}  // namespace kivo::formats::pdf::engine
