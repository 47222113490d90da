// Texture copies and reads from a framebuffer object the game bound, of a rectangle reaching past
// the edges of its colour attachment. GL leaves what it reads there undefined; a game gets zeros in
// a copied texture, its texels as they were after a sub-copy, and its own bytes after readPixels.
#include <GLES3/gl31.h>  // glGetTexLevelParameteriv: the size of the attached texture level

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

// Zeros are copied over texels from a picture of at most this many pixels a side, tile by tile: a
// copy may be as large as the texture limit allows.
constexpr GLsizei kZeroTile = 256;

struct Region {
    int64_t x, y, width, height;
};

// Clears the errors of the runtime's own GL calls. GL holds at most one flag of each kind.
void dropGLErrors() {
    for (int kinds = 0; kinds < 8 && GLState::getError() != GL_NO_ERROR; ++kinds) {
    }
}

}  // namespace

bool WebGLContext::holdGLErrors() {
    bool held = false;
    // GL holds at most one flag of each kind of error.
    for (int kinds = 0; kinds < 8; ++kinds) {
        const GLenum error = GLState::getError();
        if (error == GL_NO_ERROR) {
            break;
        }
        held = true;
        holdError(error);
    }
    return held;
}

bool WebGLContext::framebufferObjectSize(int64_t& width, int64_t& height) {
    if (!m_framebufferBinding) {
        return false;
    }
    const WebGLFramebuffer::Attachment* colour = m_framebufferBinding->attachment(GL_COLOR_ATTACHMENT0);
    if (!colour || !colour->object || colour->object->name() == 0) {
        return false;
    }
    auto* texture = colour->texture ? static_cast<WebGLTexture*>(colour->object.get()) : nullptr;
    auto* renderbuffer = colour->texture ? nullptr : static_cast<WebGLRenderbuffer*>(colour->object.get());
    std::optional<StorageSize> recorded =
        texture ? texture->levelSize(colour->textureTarget, colour->level) : renderbuffer->size();
    if (!recorded) {
        // Asked of GL, whose answer waits for its thread: the record is kept for the next time.
        // The queries must not pass an error of the game's for theirs, nor leave one of theirs.
        holdGLErrors();
        GLint size[2] = {0, 0};
        GLState* state = GLState::current();
        if (texture) {
            const GLenum binding = colour->textureTarget == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
            const GLuint bound = GLState::getBoundTexture(state->activeUnit, binding);
            GLState::bindTexture(binding, texture->name());
            glGetTexLevelParameteriv(colour->textureTarget, colour->level, GL_TEXTURE_WIDTH, &size[0]);
            glGetTexLevelParameteriv(colour->textureTarget, colour->level, GL_TEXTURE_HEIGHT, &size[1]);
            GLState::bindTexture(binding, bound);
            if (!texture->hasSource()) {
                texture->setLevelSize(colour->textureTarget, colour->level, StorageSize{size[0], size[1]});
            }
        } else {
            const GLuint bound = state->renderbuffer;
            GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer->name());
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &size[0]);
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &size[1]);
            GLState::bindRenderbuffer(GL_RENDERBUFFER, bound);
            renderbuffer->setSize({size[0], size[1]});
        }
        dropGLErrors();
        recorded = StorageSize{size[0], size[1]};
    }
    width = recorded->width;
    height = recorded->height;
    return width > 0 && height > 0;
}

bool WebGLContext::pastFramebufferObject(GLint x, GLint y, GLsizei width, GLsizei height,
                                         DrawingBufferPart& inside) {
    if (!m_framebufferBinding || width <= 0 || height <= 0) {
        return false;
    }
    int64_t attachmentWidth = 0;
    int64_t attachmentHeight = 0;
    if (!framebufferObjectSize(attachmentWidth, attachmentHeight)) {
        return false;
    }
    inside = partInside(x, y, width, height, attachmentWidth, attachmentHeight);
    return x < 0 || y < 0 || int64_t{x} + width > attachmentWidth || int64_t{y} + height > attachmentHeight;
}

void WebGLContext::copyPastFramebufferObject(GLenum target, GLint level, GLenum internalFormat, GLint xoffset,
                                             GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height,
                                             GLint border, bool sub, const DrawingBufferPart& inside) {
    if (sub) {
        // Only texels whose source lies inside change; copying nothing still has GL check the
        // framebuffer and the formats.
        if (inside.empty()) {
            GLState::copyTexSubImage2D(target, level, xoffset, yoffset, 0, 0, 0, 0);
            return;
        }
        GLState::copyTexSubImage2D(target, level, static_cast<GLint>(xoffset + (inside.left - x)),
                                   static_cast<GLint>(yoffset + (inside.bottom - y)),
                                   static_cast<GLint>(inside.left), static_cast<GLint>(inside.bottom),
                                   static_cast<GLsizei>(inside.right - inside.left),
                                   static_cast<GLsizei>(inside.top - inside.bottom));
        return;
    }
    // GL makes the level in the format asked (and answers a framebuffer or format it cannot copy
    // with its error), the pixels inside in place; zeros then go over the texels outside.
    holdGLErrors();
    glCopyTexImage2D(target, level, internalFormat, x, y, width, height, border);
    if (holdGLErrors()) {
        return;
    }
    recordLevelSize(target, level, StorageSize{width, height});
    std::vector<Region> outside;
    if (inside.empty()) {
        outside.push_back({0, 0, width, height});
    } else {
        const int64_t below = inside.bottom - y;
        const int64_t above = inside.top - y;
        const int64_t left = inside.left - x;
        const int64_t right = inside.right - x;
        outside = {{0, 0, width, below},
                   {0, above, width, height - above},
                   {0, below, left, above - below},
                   {right, below, width - right, above - below}};
    }
    const GLsizei tileWidth = std::min(width, kZeroTile);
    const GLsizei tileHeight = std::min(height, kZeroTile);
    const std::vector<uint8_t> zeros(static_cast<size_t>(tileWidth) * static_cast<size_t>(tileHeight) * 4, 0);
    withPictureBound(zeros, tileWidth, tileHeight, [&] {
        for (const Region& region : outside) {
            for (int64_t rowAt = 0; rowAt < region.height; rowAt += tileHeight) {
                for (int64_t columnAt = 0; columnAt < region.width; columnAt += tileWidth) {
                    GLState::copyTexSubImage2D(target, level, static_cast<GLint>(region.x + columnAt),
                                               static_cast<GLint>(region.y + rowAt), 0, 0,
                                               static_cast<GLsizei>(std::min<int64_t>(tileWidth, region.width - columnAt)),
                                               static_cast<GLsizei>(std::min<int64_t>(tileHeight, region.height - rowAt)));
                }
            }
        }
    });
    // A format GL cannot copy the picture's pixels into keeps what GL put there; that is no error
    // of the game's.
    dropGLErrors();
}

void WebGLContext::readPastFramebufferObject(GLint x, GLint y, GLsizei width, GLenum format, GLenum type,
                                             size_t pixelSize, const DrawingBufferPart& inside, uint8_t* out) {
    if (inside.empty()) {
        // Reading nothing still has GL check the framebuffer and the format.
        GLState::readPixels(0, 0, 0, 0, format, type, out);
        return;
    }
    const auto columns = static_cast<GLsizei>(inside.right - inside.left);
    const auto rows = static_cast<GLsizei>(inside.top - inside.bottom);
    placeReadPart(x, y, width, inside, pixelSize, out, [&](std::vector<uint8_t>& part) {
        GLState::readPixels(static_cast<GLint>(inside.left), static_cast<GLint>(inside.bottom), columns, rows,
                            format, type, part.data());
    });
}

}  // namespace tavix
