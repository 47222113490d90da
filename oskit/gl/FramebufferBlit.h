#pragma once

#include <GLES2/gl2.h>

namespace oskit::gl {

// Framebuffer blits are core in OpenGL ES 3.0; the names are not in the ES 2 headers.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr GLenum kReadFramebufferBinding = 0x8CAA;
using BlitFramebufferFunction = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                                         GLenum);

// glBlitFramebuffer when the current context is OpenGL ES 3 or later (drivers give the newest
// version that accepts an ES 2 program), else null.
BlitFramebufferFunction framebufferBlitFunction();

}  // namespace oskit::gl
