/*
 * Owns one GL framebuffer name, generated in create and deleted in the destructor, plus the game's
 * record of its attachments. pointIndex maps the four attachment points WebGL knows to fixed
 * slots. attach fills a slot, detach empties every slot holding a given object, and attachment
 * reads a slot back. The record is bookkeeping only; no GL attach call is made here.
 */
#include "runtime/render/webgl/WebGLFramebuffer.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

WebGLFramebuffer* WebGLFramebuffer::create() {
    return new WebGLFramebuffer(GLState::genFramebuffer());
}

WebGLFramebuffer::~WebGLFramebuffer() {
    // A name of 0 is never passed to deleteFramebuffer.
    if (name() != 0) {
        GLState::deleteFramebuffer(name());
    }
}

int WebGLFramebuffer::pointIndex(GLenum point) {
    switch (point) {
        case GL_COLOR_ATTACHMENT0:
            return 0;
        case GL_DEPTH_ATTACHMENT:
            return 1;
        case GL_STENCIL_ATTACHMENT:
            return 2;
        case kDepthStencilAttachment:
            return 3;
        default:
            return -1;
    }
}

void WebGLFramebuffer::attach(GLenum point, WebGLObject* object, bool texture, GLenum textureTarget, GLint level) {
    const int index = pointIndex(point);
    // An unknown point leaves every slot as it was.
    if (index < 0) {
        return;
    }
    Attachment& slot = m_attachments[static_cast<size_t>(index)];
    slot.object = ObjectRef<WebGLObject>(object);
    // A null object always records a non-texture slot with target and level 0, so a detach by
    // attach leaves the slot as empty as Attachment{} would.
    slot.texture = object && texture;
    slot.textureTarget = slot.texture ? textureTarget : 0;
    slot.level = slot.texture ? level : 0;
}

void WebGLFramebuffer::detach(const WebGLObject* object) {
    for (Attachment& slot : m_attachments) {
        // A null object matches nothing, so empty slots are left alone.
        if (object && slot.object.get() == object) {
            slot = Attachment{};
        }
    }
}

const WebGLFramebuffer::Attachment* WebGLFramebuffer::attachment(GLenum point) const {
    const int index = pointIndex(point);
    return index < 0 ? nullptr : &m_attachments[static_cast<size_t>(index)];
}

}  // namespace tavix
