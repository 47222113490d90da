#include "runtime/render/webgl/WebGLBuffer.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

// The create functions return the object with its creation reference, for the caller to adopt.
WebGLBuffer* WebGLBuffer::create() {
    return new WebGLBuffer(GLState::genBuffer());
}

WebGLBuffer::~WebGLBuffer() {
    if (name() != 0) {
        GLState::deleteBuffer(name());
    }
}

}  // namespace tavix
