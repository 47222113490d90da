#pragma once

#include <GLES2/gl2.h>

namespace tavix {

// A new RGBA texture of width x height holding `rgba` (rows of four-byte pixels, top row first),
// clamped at its edges and sampled with `filter` (GL_NEAREST or GL_LINEAR); it is left bound.
GLuint makePixelTexture(int width, int height, const void* rgba, GLint filter);

}  // namespace tavix
