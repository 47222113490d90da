#include "runtime/render/webgl/WebGLFramebuffer.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

WebGLFramebuffer* WebGLFramebuffer::create() {
    return new WebGLFramebuffer(GLState::genFramebuffer());
}

WebGLFramebuffer::~WebGLFramebuffer() {
    if (name() != 0) {
        GLState::deleteFramebuffer(name());
    }
}

}  // namespace tavix
