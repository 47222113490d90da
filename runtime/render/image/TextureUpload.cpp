#include "runtime/render/image/TextureUpload.h"

#include "runtime/core/Log.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

void texImage2DChecked(GLContext* context, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) {
    if (context) {
        context->makeCurrent();
        const int limit = context->maxTextureSize();
        // GL is never asked for more: a driver need not survive a size far past its limit.
        if (width > limit || height > limit || width < 0 || height < 0) {
            logMessage(LogWarning, "The size of textrue(%d,%d) exceeds the limitted size(%d) of this device.",
                       width, height, limit);
            return;
        }
    }
    GLState* state = GLState::current();
    const GLint alignment = state ? state->unpackAlignment : 4;
    // Only 4-byte pixels fill every row to an alignment up to 4 (with 8, an odd width pads).
    if ((format == GL_RGBA && type == GL_UNSIGNED_BYTE && alignment <= 4) || alignment == 1) {
        GLState::texImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
        return;
    }
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::texImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

}  // namespace tavix
