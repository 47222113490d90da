#pragma once

#include <string>

#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL shader of the type it was made for.
class WebGLShader final : public WebGLObject {
public:
    // The type is stored as given; GL judges it.
    static WebGLShader* create(GLenum type);
    ~WebGLShader() override;
    GLenum type() const { return m_type; }
    // The source as the page gave it (GL may have been given a reordered one).
    const std::string& source() const { return m_source; }
    void setSource(std::string source) { m_source = std::move(source); }

private:
    WebGLShader(GLuint name, GLenum type) : WebGLObject(name, WebGLClass::Shader), m_type(type) {}
    GLenum m_type;
    std::string m_source;
};

}  // namespace tavix
