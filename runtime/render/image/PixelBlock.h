#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tavix {

// Decoded or converted pixels: one malloc'ed block, freed when the owner goes.
struct PixelBlockFree {
    void operator()(void* block) const { std::free(block); }
};
using PixelBlock = std::unique_ptr<uint8_t, PixelBlockFree>;

inline void freePixels(PixelBlock& pixels) {
    pixels.reset();
}

}  // namespace tavix
