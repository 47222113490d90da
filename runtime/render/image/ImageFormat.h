#pragma once

#include <GLES2/gl2.h>

namespace tavix {

// One row of the pixel format table the image system uploads textures with.
struct ImageFormat {
    int id;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int bitsPerPixel;
    bool hasAlpha;
};

// The row of `formatId` (1 RGBA, 2 RGB, 3 LUMINANCE, 4 LUMINANCE_ALPHA); null for any other id.
const ImageFormat* findImageFormat(int formatId);
// The format id of a decoder's channel count (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA); 0 otherwise.
int formatIdFromComponents(int components);
// The channel count of a GL pixel format; 0 (with a warning) for formats images never have.
int componentsOfGlFormat(GLenum format);

}  // namespace tavix
