/*
 * Copies a checked byte range out of a script's buffer, all of it or nothing.
 */
#include "runtime/core/ScriptBufferReader.h"

namespace tavix {

bool ScriptBufferReader::read(size_t offset, void* out, size_t size) const {
    if (!contains(offset, size)) {
        return false;
    }
    // Skipping the zero-size copy keeps a null data pointer or null destination away from memcpy.
    if (size) {
        std::memcpy(out, m_data + offset, size);
    }
    return true;
}

}  // namespace tavix
