#pragma once

#include <cstddef>
#include <cstdint>

namespace tavix {

class ScriptBufferReader;
class WebGLContext;

// The batched commands that carry data in the buffer itself (uploads copied in when the script
// made the call, uniform arrays of any length), so that they cross into native code with the rest
// of the buffer instead of one call each:
//   5001 bufferData with a size: target, size, usage
//   5002 bufferData with bytes: target, usage, array type, byte length, bytes
//   5003 bufferSubData: target, offset, array type, byte length, bytes
//   5004 texImage2D with pixels: target, level, internal format, width, height, border, format,
//        type, array type, byte length, bytes (array type 10: null pixels)
//   5005 texSubImage2D with pixels: target, level, x, y, width, height, format, type, array type,
//        byte length, bytes
//   5006 uniform array: function (0-3 uniform1fv-4fv, 4-7 uniform1iv-4iv, 8-10 uniformMatrix2fv-4fv),
//        location, transpose, element count, elements
// Bytes fill whole words; the array type is the script's (JSTypedArrayType numbering), so the
// calls check it as they check a direct call's.
constexpr uint32_t kFirstDataCommand = 5001;
constexpr uint32_t kLastDataCommand = 5006;

// Runs data command `id` whose argument words start at word `first` of `buffer`; `end` is the
// word count given. Returns the argument words it takes, or 0 when they run past `end` (logged):
// the walk then stops. `gl` null (no context selected) only skips the call.
size_t runDataCommand(uint32_t id, const ScriptBufferReader& buffer, size_t first, size_t end, WebGLContext* gl);

}  // namespace tavix
