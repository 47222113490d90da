#pragma once

#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL framebuffer.
class WebGLFramebuffer final : public WebGLObject {
public:
    static WebGLFramebuffer* create();
    ~WebGLFramebuffer() override;

private:
    explicit WebGLFramebuffer(GLuint name) : WebGLObject(name, WebGLClass::Framebuffer) {}
};

}  // namespace tavix
