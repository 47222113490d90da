#include "runtime/render/webgl/WebGLProgram.h"

#include "runtime/render/gl/GLState.h"

namespace tavix {

WebGLProgram* WebGLProgram::create() {
    return new WebGLProgram(GLState::createProgram());
}

WebGLProgram::~WebGLProgram() {
    if (name() != 0) {
        GLState::deleteProgram(name());
    }
}

bool WebGLProgram::attachShader(const WebGLShader* shader) {
    if (!shader || shader->name() == 0) {
        return false;
    }
    const WebGLShader** slot = shader->type() == GL_VERTEX_SHADER     ? &m_vertexShader
                               : shader->type() == GL_FRAGMENT_SHADER ? &m_fragmentShader
                                                                      : nullptr;
    if (!slot || *slot) {
        return false;
    }
    *slot = shader;
    return true;
}

bool WebGLProgram::detachShader(const WebGLShader* shader) {
    if (!shader || shader->name() == 0) {
        return false;
    }
    const WebGLShader** slot = shader->type() == GL_VERTEX_SHADER     ? &m_vertexShader
                               : shader->type() == GL_FRAGMENT_SHADER ? &m_fragmentShader
                                                                      : nullptr;
    if (!slot || *slot != shader) {
        return false;
    }
    *slot = nullptr;
    return true;
}

}  // namespace tavix
