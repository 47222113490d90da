/*
 * Runs the batched commands 5001-5006, whose variable-length data follows their fixed argument
 * words in the buffer. runDataCommand checks the fixed words, then the data's word count, against
 * the words left. It then takes the data as a bounded span and only after that dispatches to the
 * WebGL context. The length it returns lets flushCommands step over the command even when no
 * context is selected.
 */
#include "runtime/render/webgl/GLBatchDataCommands.h"

#include "runtime/core/Log.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/webgl/WebGLContext.h"

namespace tavix {

namespace {

// Fixed argument words of each command, before its data.
constexpr size_t kArguments[] = {3, 4, 4, 10, 10, 4};

// The command's data: `byteLength` bytes from word `first`, in whole words.
struct Data {
    const uint8_t* bytes = nullptr;
    size_t byteLength = 0;
    // byteLength rounded up to whole words: 10 bytes fill 3 words.
    size_t words = 0;
};

JSTypedArrayType arrayType(uint32_t number) {
    // Numbers up to kJSTypedArrayTypeArrayBuffer keep their meaning; anything larger becomes
    // kJSTypedArrayTypeNone, which 5004 turns into null pixels.
    return number <= kJSTypedArrayTypeArrayBuffer ? static_cast<JSTypedArrayType>(number) : kJSTypedArrayTypeNone;
}

void uniformArray(WebGLContext& gl, uint32_t function, UniformLocation location, bool transpose,
                  const uint8_t* bytes, size_t count) {
    // The script's words are 4-byte aligned in an ArrayBuffer, as float and int32 arrays need.
    const FloatArray floats{reinterpret_cast<const float*>(bytes), count};
    const IntArray ints{reinterpret_cast<const int32_t*>(bytes), count};
    // `count` is elements, not vectors: 8 floats sent to uniform4fv set two vec4 values.
    switch (function) {
        case 0: gl.uniform1fv(location, floats); break;
        case 1: gl.uniform2fv(location, floats); break;
        case 2: gl.uniform3fv(location, floats); break;
        case 3: gl.uniform4fv(location, floats); break;
        case 4: gl.uniform1iv(location, ints); break;
        case 5: gl.uniform2iv(location, ints); break;
        case 6: gl.uniform3iv(location, ints); break;
        case 7: gl.uniform4iv(location, ints); break;
        case 8: gl.uniformMatrix2fv(location, transpose, floats); break;
        case 9: gl.uniformMatrix3fv(location, transpose, floats); break;
        case 10: gl.uniformMatrix4fv(location, transpose, floats); break;
        default: logMessage(LogError, "glbatch: unknown uniform function %u", function);
    }
}

}  // namespace

size_t runDataCommand(uint32_t id, const ScriptBufferReader& buffer, size_t first, size_t end, WebGLContext* gl) {
    // The caller guarantees 5001-5006, so kArguments is indexed from 0 at 5001.
    const size_t arguments = kArguments[id - kFirstDataCommand];
    auto u = [&](size_t i) { return buffer.at<uint32_t>(first + i); };
    auto i = [&](size_t k) { return buffer.at<int32_t>(first + k); };
    // Checked before any argument is read, because the data count is the last fixed argument.
    if (arguments > end - first) {
        logMessage(LogError, "glbatch: command %u runs past the end of the buffer", id);
        return 0;
    }
    Data data;
    if (id != 5001) {
        // The last argument counts the data: bytes, or elements of 4 bytes for a uniform array.
        const uint64_t count = u(arguments - 1);
        // 5006 counts 4-byte elements, so 3 elements give 12 bytes and 3 words; a 5-byte upload
        // fills 2 words.
        data.byteLength = id == 5006 ? count * 4 : count;
        data.words = (data.byteLength + 3) / 4;
        // No underflow: the fixed words were already checked to fit.
        if (data.words > end - first - arguments) {
            logMessage(LogError, "glbatch: command %u runs past the end of the buffer", id);
            return 0;
        }
        data.bytes = buffer.span((first + arguments) * 4, data.byteLength);
        // With no span the call gets no bytes, yet the command still takes data.words, so the walk
        // stays in step.
        if (!data.bytes) {
            data.byteLength = 0;
        }
    }
    if (!gl) {
        logMessage(LogError, "glbatch: no webgl context for command %u", id);
        // With no context the whole command is still consumed.
        return arguments + data.words;
    }
    switch (id) {
        case 5001:
            gl->bufferDataRaw(u(0), static_cast<GLsizeiptr>(u(1)), nullptr, u(2));
            break;
        case 5002:
            gl->bufferDataRaw(u(0), static_cast<GLsizeiptr>(data.byteLength), data.bytes, u(1));
            break;
        case 5003:
            gl->bufferSubData(u(0), u(1),
                              ByteView{const_cast<uint8_t*>(data.bytes), data.byteLength, arrayType(u(2))});
            break;
        case 5004: {
            const JSTypedArrayType type = arrayType(u(8));
            const ByteView pixels = type == kJSTypedArrayTypeNone
                                        ? ByteView{}
                                        : ByteView{const_cast<uint8_t*>(data.bytes), data.byteLength, type};
            gl->texImage2D(u(0), i(1), u(2), i(3), i(4), i(5), u(6), u(7), pixels);
            break;
        }
        case 5005:
            gl->texSubImage2D(u(0), i(1), i(2), i(3), i(4), i(5), u(6), u(7),
                              ByteView{const_cast<uint8_t*>(data.bytes), data.byteLength, arrayType(u(8))});
            break;
        case 5006:
            // The location is written as its code minus one; -1 wraps to code 0.
            uniformArray(*gl, u(0), UniformLocation::fromCode(u(1) + 1u), u(2) != 0, data.bytes,
                         data.byteLength / 4);
            break;
    }
    return arguments + data.words;
}

}  // namespace tavix
