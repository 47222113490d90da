#pragma once

#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL shader of the type it was made for.
class WebGLShader final : public WebGLObject {
public:
    // The type is stored as given; GL judges it.
    static WebGLShader* create(GLenum type);
    ~WebGLShader() override;
    GLenum type() const { return m_type; }

private:
    WebGLShader(GLuint name, GLenum type) : WebGLObject(name, WebGLClass::Shader), m_type(type) {}
    GLenum m_type;
};

}  // namespace tavix
