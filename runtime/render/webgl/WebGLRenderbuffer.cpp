/*
 * Makes a renderbuffer around a fresh GL name and deletes that name with the record unless already
 * cleared.
 */
#include "runtime/render/webgl/WebGLRenderbuffer.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

WebGLRenderbuffer* WebGLRenderbuffer::create() {
    return new WebGLRenderbuffer(GLState::genRenderbuffer());
}

WebGLRenderbuffer::~WebGLRenderbuffer() {
    if (name() != 0) {
        GLState::deleteRenderbuffer(name());
    }
}

}  // namespace tavix
