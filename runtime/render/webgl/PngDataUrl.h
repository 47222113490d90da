#pragma once

#include <cstdint>
#include <string>

namespace tavix {

// RGBA pixels of `width` x `height` (rows bottom-up when `bottomUp`) as the text
// "data:image/png;base64,..." of a PNG of `outWidth` x `outHeight` (nearest-pixel scaled when the
// sizes differ). Empty on failure.
std::string encodePngDataUrl(const uint8_t* rgba, int width, int height, bool bottomUp, int outWidth,
                             int outHeight);

}  // namespace tavix
