#pragma once

#include <GLES2/gl2.h>

#include <memory>

#include "runtime/core/CoreObject.h"

namespace tavix {

class GLContext;

// The off-screen target every 2D canvas draws on: a child GL context of the main one, with a 4 x 4
// texture as its colour attachment until a canvas surface binds its own.
class Shared2dContext : public CoreObject {
public:
    // Takes the child context (kind 9 of the main context).
    explicit Shared2dContext(std::unique_ptr<GLContext> glContext);
    ~Shared2dContext() override;

    GLContext* glContext() const { return m_glContext.get(); }
    GLuint texture() const { return m_texture; }
    void* currentSurface() const { return m_currentSurface; }
    void setCurrentSurface(void* surface) { m_currentSurface = surface; }

private:
    std::unique_ptr<GLContext> m_glContext;
    void* m_currentSurface = nullptr;
    GLuint m_texture = 0;
};

}  // namespace tavix
