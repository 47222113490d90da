#pragma once

#include <GLES2/gl2.h>

namespace oskit::gl {

// The GL state that a drawing pass over someone else's frame touches (program, texture unit 0,
// array buffer, attributes 0 and 1, blending, tests, masks, viewport, scissor box, clear colour,
// unpack alignment), saved when made and put back when destroyed, so the game's own GL state
// tracking stays right. Leaves texture unit 0 active while it lives.
// On a context whose state is lent (Context::lendState) nothing is saved or put back, and GL is
// asked nothing: the owner issues its state again when it takes the context back. Only the two
// attribute arrays go off at the end there, as their pointers may name memory that is gone.
class SavedDrawState {
public:
    SavedDrawState();
    ~SavedDrawState();
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

private:
    struct Attribute {
        GLint enabled = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0, buffer = 0;
        void* pointer = nullptr;
    };
    static void save(GLuint index, Attribute& attribute);
    static void restore(GLuint index, const Attribute& attribute);

    bool m_lent = false;
    GLint m_program = 0, m_activeTexture = 0, m_texture = 0, m_arrayBuffer = 0, m_unpackAlignment = 4;
    GLboolean m_blend = GL_FALSE, m_depth = GL_FALSE, m_stencil = GL_FALSE, m_scissor = GL_FALSE,
              m_cull = GL_FALSE;
    GLint m_blendSrcRgb = GL_ONE, m_blendDstRgb = GL_ZERO, m_blendSrcAlpha = GL_ONE, m_blendDstAlpha = GL_ZERO;
    GLint m_equationRgb = GL_FUNC_ADD, m_equationAlpha = GL_FUNC_ADD;
    GLboolean m_colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint m_viewport[4] = {};
    GLint m_scissorBox[4] = {};
    GLfloat m_clearColor[4] = {};
    Attribute m_attributes[2];
};

}  // namespace oskit::gl
