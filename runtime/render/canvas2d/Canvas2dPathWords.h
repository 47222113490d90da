#pragma once

#include <cstdint>

#include "runtime/core/ScriptBufferReader.h"

namespace tavix {

class Canvas2dContext;

// A 2D context's path segments as script gathers them: 64-bit floats, each segment an operation
// code and its numbers (1 beginPath; 2 closePath; 3 moveTo x y; 4 lineTo x y; 5 quadraticCurveTo
// cpx cpy x y; 6 bezierCurveTo cp1x cp1y cp2x cp2y x y; 7 rect x y w h; 8 arc x y radius start end
// clockwise, 9 anticlockwise). Numbers convert as the context's direct calls convert them.
enum class PathThen { Nothing = 0, Fill = 1, Stroke = 2, Clip = 3, FillEvenOdd = 4, ClipEvenOdd = 5 };

// Runs the segments of the first `words` words of `buffer` on `context`, then `then`. Reads stay
// inside the buffer; an unknown code or a segment cut short ends the segments there (`then` still
// runs). False when the segments ended early.
bool runPathWords(Canvas2dContext& context, const ScriptBufferReader& buffer, int64_t words, PathThen then);

}  // namespace tavix
