#pragma once

#include <optional>

#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL renderbuffer.
class WebGLRenderbuffer final : public WebGLObject {
public:
    static WebGLRenderbuffer* create();
    ~WebGLRenderbuffer() override;

    // The storage renderbufferStorage gave it, so framebuffer reads need not ask GL; none before.
    std::optional<StorageSize> size() const { return m_size; }
    void setSize(StorageSize size) { m_size = size; }

private:
    explicit WebGLRenderbuffer(GLuint name) : WebGLObject(name, WebGLClass::Renderbuffer) {}

    std::optional<StorageSize> m_size;
};

}  // namespace tavix
