#pragma once

#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL renderbuffer.
class WebGLRenderbuffer final : public WebGLObject {
public:
    static WebGLRenderbuffer* create();
    ~WebGLRenderbuffer() override;

private:
    explicit WebGLRenderbuffer(GLuint name) : WebGLObject(name, WebGLClass::Renderbuffer) {}
};

}  // namespace tavix
