/*
 * Inflates the compressed built-in bundle into one string, then hands out each script as a view
 * into it, bounded by its own packed offset and the next script's.
 */
#include "runtime/core/ScriptBundle.h"

#include "runtime/scripts/ScriptBundleData.h"

#include <zlib.h>

namespace tavix {

// Keeps indexing of the generated offset and name tables by kScriptCount within those tables.
static_assert(ScriptBundle::kScriptCount == script_bundle::kScriptCount);

bool inflateExact(const uint8_t* data, size_t size, size_t expectedSize, std::string& out) {
    out.assign(expectedSize, '\0');
    // zlib wants a real buffer even for nothing, to tell an empty stream from a short one.
    Bytef spare = 0;
    Bytef* target = expectedSize ? reinterpret_cast<Bytef*>(out.data()) : &spare;
    // produced carries the room in and the decoded count out; Z_OK with fewer bytes than expected
    // is still a failure.
    uLongf produced = expectedSize;
    uLong consumed = size;
    int result = uncompress2(target, &produced, data, &consumed);
    if (result != Z_OK || produced != expectedSize) {
        out.clear();
        return false;
    }
    return true;
}

bool uncompressToString(std::string& target) {
    return inflateExact(script_bundle::kCompressed, script_bundle::kCompressedSize,
                        script_bundle::kInflatedSize, target);
}

bool ScriptBundle::load() {
    m_loaded = uncompressToString(m_bytes);
    return m_loaded;
}

std::string_view ScriptBundle::script(size_t index) const {
    if (!m_loaded || index >= kScriptCount) {
        // Before a load, or after a failed one, every index gives an empty view.
        return {};
    }
    size_t start = script_bundle::kOffsets[index];
    // Example: with offsets 0, 120 and 300 and 450 bytes inflated, script 1 spans 120 to 300 and
    // its view holds 179 bytes; the last script ends at the string's end and holds 149.
    size_t end = index + 1 < kScriptCount ? script_bundle::kOffsets[index + 1] : m_bytes.size();
    // Each script is followed by its NUL.
    return std::string_view(m_bytes).substr(start, end - start - 1);
}

std::string_view ScriptBundle::scriptName(size_t index) {
    return index < kScriptCount ? script_bundle::kScriptBundleNames[index] : std::string_view();
}

size_t ScriptBundle::scriptOffset(size_t index) {
    return index < kScriptCount ? script_bundle::kOffsets[index] : 0;
}

}  // namespace tavix
