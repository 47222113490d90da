#pragma once

#include "runtime/render/webgl/WebGLShader.h"

namespace tavix {

// A program with at most one vertex and one fragment shader attached. The slots hold plain
// pointers without a reference: they only answer "is one attached", never reach the shader.
class WebGLProgram final : public WebGLObject {
public:
    static WebGLProgram* create();
    ~WebGLProgram() override;

    // False for none, a deleted shader, a type other than vertex or fragment, or a filled slot.
    bool attachShader(const WebGLShader* shader);
    // False unless `shader` is the one in the slot of its type.
    bool detachShader(const WebGLShader* shader);

private:
    explicit WebGLProgram(GLuint name) : WebGLObject(name, WebGLClass::Program) {}

    const WebGLShader* m_vertexShader = nullptr;
    const WebGLShader* m_fragmentShader = nullptr;
};

}  // namespace tavix
