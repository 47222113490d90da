/*
 * Makes the GL shader behind a WebGLShader and deletes it on destruction, unless its name is 0.
 */
#include "runtime/render/webgl/WebGLShader.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

WebGLShader* WebGLShader::create(GLenum type) {
    return new WebGLShader(GLState::createShader(type), type);
}

WebGLShader::~WebGLShader() {
    if (name() != 0) {
        GLState::deleteShader(name());
    }
}

}  // namespace tavix
