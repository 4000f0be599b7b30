#pragma once
// When a smaller glyph set beside another is a sub- or superscript read on that glyph's line: the
// one rule the engine's spans, the tree's spans and the layout text share.

#include <cstddef>

namespace kivo::formats::pdf::engine::script_rules {

// The most a sub- or superscript is of its base's size.
inline constexpr float kScriptSize = 0.85f;
// The least: smaller text beside a far larger glyph (a brace gathering several lines, a drop cap
// three lines high, a large figure) is text of its own.
inline constexpr float kMinScriptSize = 0.4f;
// Of the larger size: how far from the base glyph's end a script starts.
inline constexpr float kScriptReach = 0.3f;
// Of the larger size: the least shift of a script's baseline.
inline constexpr float kScriptShift = 0.12f;
// Characters one sub- or superscript holds at most (spaces aside): "th", "TM", "1,4-7,12". Text
// this long beside a larger glyph is a line of its own.
inline constexpr std::size_t kMaxScriptChars = 12;

}  // namespace kivo::formats::pdf::engine::script_rules
