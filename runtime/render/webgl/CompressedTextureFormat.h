#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "runtime/core/CheckedSize.h"

namespace tavix {

// A compressed texture format of an offered extension: images are stored in blocks, and PVRTC
// stores an image smaller than its minimum as if it had that size.
struct CompressedTextureFormat {
    GLenum format;
    int extension;  // WebGLExtension id
    uint32_t blockWidth;
    uint32_t blockHeight;
    uint32_t blockBytes;
    uint32_t minWidth;
    uint32_t minHeight;

    // The row for `format`; null for a format no offered extension has.
    static const CompressedTextureFormat* find(GLenum format);
    // The bytes an image of `width` x `height` pixels takes; invalid for negative sizes.
    CheckedSize imageSize(int64_t width, int64_t height) const;
};

}  // namespace tavix
