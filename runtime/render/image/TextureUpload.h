#pragma once

#include <GLES2/gl2.h>

namespace tavix {

class GLContext;

// glTexImage2D on `context` (made current first). A size beyond the device's maximum texture size
// is logged and not uploaded. Rows are read as tightly packed: unless they are RGBA bytes under an
// alignment up to 4, the upload runs with unpack alignment 1 and the mirror's is put back after.
void texImage2DChecked(GLContext* context, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels);

}  // namespace tavix
