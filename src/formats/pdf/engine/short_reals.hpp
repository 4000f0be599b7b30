#pragma once
// The reading of real numbers by the PDF library, with a short way for the plain decimals that
// content streams are made of; see short_reals.cpp.

namespace kivo::formats::pdf::engine {

// True when the engine's reading takes the place of the library's fz_atof (the link wraps it).
// Calling it also keeps the reading's object in every static link.
bool engine_reads_short_reals();

}  // namespace kivo::formats::pdf::engine
