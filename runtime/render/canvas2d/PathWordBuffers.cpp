/*
 * Creates Float64Arrays over calloc'd memory and records each array's memory in a process-wide map
 * keyed by the array object, so a later lookup of a script value finds the bytes directly. The
 * engine calls release when an array's buffer is freed, which drops the entry and frees the
 * memory.
 */
#include "runtime/render/canvas2d/PathWordBuffers.h"

#include <cstdlib>
#include <unordered_map>

#include "runtime/core/ValueBits.h"

namespace tavix {

namespace {

struct Memory {
    void* bytes;
    size_t byteLength;
};

// By the array object. Protected, an array keeps its address (no other object takes it) until its
// engine goes, which frees the buffer's memory and drops the entry.
std::unordered_map<JSObjectRef, Memory>& buffers() {
    static std::unordered_map<JSObjectRef, Memory> all;
    return all;
}

void release(void* bytes, void*) {
    // Matched by memory pointer, since the deallocator is given only the bytes, not the array.
    std::erase_if(buffers(), [bytes](const auto& entry) { return entry.second.bytes == bytes; });
    std::free(bytes);
}

}  // namespace

JSObjectRef makePathWordBuffer(JSContextRef context, size_t words) {
    const size_t byteLength = words * sizeof(double);
    // Only 1 to 65536 words are accepted; 0 or more than that returns null with nothing allocated.
    void* bytes = words > 0 && words <= (1u << 16) ? std::calloc(words, sizeof(double)) : nullptr;
    if (!bytes) {
        return nullptr;
    }
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeTypedArrayWithBytesNoCopy(context, kJSTypedArrayTypeFloat64Array, bytes,
                                                              byteLength, release, nullptr, &exception);
    if (!array || exception) {
        std::free(bytes);
        return nullptr;
    }
    // Protection keeps the array, and so its map key, valid for the engine's lifetime.
    JSValueProtect(context, array);
    buffers()[array] = {bytes, byteLength};
    return array;
}

bool findPathWordBuffer(JSValueRef value, ScriptBufferReader& out) {
    if (!isCellValue(value)) {
        return false;
    }
    // Any value not made by makePathWordBuffer misses the map and yields false.
    const auto found = buffers().find(reinterpret_cast<JSObjectRef>(const_cast<OpaqueJSValue*>(value)));
    if (found == buffers().end()) {
        return false;
    }
    out = ScriptBufferReader(found->second.bytes, found->second.byteLength);
    return true;
}

}  // namespace tavix
