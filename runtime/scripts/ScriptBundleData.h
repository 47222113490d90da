#pragma once

#include <cstddef>
#include <cstdint>

// The built-in scripts, packed at build time into one zlib stream. Inflated, the stream holds
// each script followed by a NUL, in the order of kScriptBundleNames.
namespace tavix::script_bundle {

inline constexpr size_t kScriptCount = 3;
inline constexpr const char* kScriptBundleNames[kScriptCount] = {"TXMLParser.js", "WebGame.js", "WAGame.js"};

extern const uint8_t kCompressed[];
extern const size_t kCompressedSize;
extern const size_t kInflatedSize;
// Where each script starts in the inflated bytes.
extern const size_t kOffsets[kScriptCount];

}  // namespace tavix::script_bundle
