#pragma once
// Internal to the engine: the page content's budget, kept by handlers put in front of the run
// processor's own (content_budget.cpp).

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {

// The capture running on this thread: the processor's handlers receive only the processor
// (content_capture.cpp).
extern constinit thread_local CaptureState* tls_capture;

// Puts Tj, TJ, ' and " behind handlers that show a string only as far as the page's budget of
// characters allows, a long one in pieces, and note the codes shown (the handlers they replace
// are kept in `state`).
void install_counted_shows(pdf_processor* proc, CaptureState* state);

// Puts every operator handler of `proc` behind one that counts it against the page's budget of
// operators and stops the run once it is spent; while a failed page is read again
// (state->repair_forms), an operator of the page's own content that fails on an image the library
// cannot read is skipped. The handlers replaced are kept in state->counted.
void install_counting(pdf_processor* proc, CaptureState* state);

}  // namespace kivo::formats::pdf::engine::detail
