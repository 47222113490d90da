#pragma once

#include <array>

#include "runtime/core/ObjectRef.h"
#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL framebuffer, with what the game attached to it (the attachment queries answer the game's own
// texture or renderbuffer objects).
class WebGLFramebuffer final : public WebGLObject {
public:
    // The WebGL-only point for a packed depth and stencil attachment.
    static constexpr GLenum kDepthStencilAttachment = 0x821A;

    struct Attachment {
        ObjectRef<WebGLObject> object;  // a WebGLTexture or WebGLRenderbuffer; null when none
        bool texture = false;
        GLenum textureTarget = 0;  // TEXTURE_2D or a cube map face
        GLint level = 0;
    };

    static WebGLFramebuffer* create();
    ~WebGLFramebuffer() override;

    // Records what GL was asked to attach at `point` (null detaches); points WebGL does not know
    // are not recorded.
    void attach(GLenum point, WebGLObject* object, bool texture, GLenum textureTarget, GLint level);
    // Drops `object` wherever it is attached, as deleting it does for the bound framebuffer.
    void detach(const WebGLObject* object);
    // The record of `point`; null for a point WebGL does not know.
    const Attachment* attachment(GLenum point) const;

private:
    explicit WebGLFramebuffer(GLuint name) : WebGLObject(name, WebGLClass::Framebuffer) {}
    static int pointIndex(GLenum point);

    std::array<Attachment, 4> m_attachments;
};

}  // namespace tavix
