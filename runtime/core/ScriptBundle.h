#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix {

// Inflates a zlib stream that must decode completely to exactly `expectedSize` bytes. On a
// corrupt or short stream or a size mismatch, returns false and leaves `out` empty.
bool inflateExact(const uint8_t* data, size_t size, size_t expectedSize, std::string& out);

// Inflates the built-in script bundle into `target`; false when it does not inflate as packed.
bool uncompressToString(std::string& target);

// The built-in scripts, inflated once and taken apart by their packed offsets.
class ScriptBundle {
public:
    enum Script : size_t { TXMLParser = 0, WebGame = 1, WAGame = 2 };
    static constexpr size_t kScriptCount = 3;

    // False when the bundle does not inflate; every script is then empty.
    bool load();
    bool isLoaded() const { return m_loaded; }

    // The script's text without its NUL; empty before a successful load.
    std::string_view script(size_t index) const;
    static std::string_view scriptName(size_t index);
    // Where the script starts in the inflated bytes.
    static size_t scriptOffset(size_t index);

private:
    std::string m_bytes;
    bool m_loaded = false;
};

}  // namespace tavix
