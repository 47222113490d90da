#pragma once

#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL buffer; its deletion also clears the mirror's bindings of its name.
class WebGLBuffer final : public WebGLObject {
public:
    static WebGLBuffer* create();
    ~WebGLBuffer() override;

private:
    explicit WebGLBuffer(GLuint name) : WebGLObject(name, WebGLClass::Buffer) {}
};

}  // namespace tavix
