/*
 * Saves GL draw state in the constructor and puts it back in the destructor, around a drawing pass
 * on a context the caller does not own. When the current context's state is lent, both sides skip
 * every query: the constructor only makes unit 0 active, and the destructor only turns attributes
 * 0 and 1 off. Otherwise the constructor reads everything before the pass changes it. The
 * destructor restores the attributes first, then the array buffer, program and texture, and
 * finally the switches and rectangles.
 */
#include "oskit/gl/SavedDrawState.h"

#include "oskit/gl/Context.h"

namespace oskit::gl {

namespace {

void setEnabled(GLenum cap, GLboolean on) {
    // Maps a saved GLboolean back to glEnable or glDisable for one capability.
    on ? glEnable(cap) : glDisable(cap);
}

}  // namespace

SavedDrawState::SavedDrawState() : m_lent(Context::currentStateLent()) {
    if (m_lent) {
        glActiveTexture(GL_TEXTURE0);
        return;
    }
    glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
    // The active unit is read before switching to unit 0 and the 2D binding after, so the saved
    // texture is unit 0's, which is the one the pass replaces.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_unpackAlignment);
    m_blend = glIsEnabled(GL_BLEND);
    m_depth = glIsEnabled(GL_DEPTH_TEST);
    m_stencil = glIsEnabled(GL_STENCIL_TEST);
    m_scissor = glIsEnabled(GL_SCISSOR_TEST);
    m_cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_BLEND_SRC_RGB, &m_blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &m_blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &m_blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &m_equationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &m_equationAlpha);
    glGetBooleanv(GL_COLOR_WRITEMASK, m_colorMask);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    glGetIntegerv(GL_SCISSOR_BOX, m_scissorBox);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clearColor);
    // Only attributes 0 and 1 are saved, the same two the lent path turns off.
    save(0, m_attributes[0]);
    save(1, m_attributes[1]);
}

SavedDrawState::~SavedDrawState() {
    if (m_lent) {
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        return;
    }
    // Attributes go first because restore() rebinds GL_ARRAY_BUFFER to each one's own buffer; the
    // saved array buffer binding is set afterwards so it is the one left bound.
    restore(0, m_attributes[0]);
    restore(1, m_attributes[1]);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_arrayBuffer));
    glUseProgram(static_cast<GLuint>(m_program));
    // This relies on unit 0 still being active, as the constructor left it, so the texture lands
    // back on unit 0; the saved active unit is restored only afterwards.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
    glActiveTexture(static_cast<GLenum>(m_activeTexture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
    setEnabled(GL_BLEND, m_blend);
    setEnabled(GL_DEPTH_TEST, m_depth);
    setEnabled(GL_STENCIL_TEST, m_stencil);
    setEnabled(GL_SCISSOR_TEST, m_scissor);
    setEnabled(GL_CULL_FACE, m_cull);
    glBlendFuncSeparate(static_cast<GLenum>(m_blendSrcRgb), static_cast<GLenum>(m_blendDstRgb),
                        static_cast<GLenum>(m_blendSrcAlpha), static_cast<GLenum>(m_blendDstAlpha));
    glBlendEquationSeparate(static_cast<GLenum>(m_equationRgb), static_cast<GLenum>(m_equationAlpha));
    glColorMask(m_colorMask[0], m_colorMask[1], m_colorMask[2], m_colorMask[3]);
    glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    glScissor(m_scissorBox[0], m_scissorBox[1], m_scissorBox[2], m_scissorBox[3]);
    glClearColor(m_clearColor[0], m_clearColor[1], m_clearColor[2], m_clearColor[3]);
}

void SavedDrawState::save(GLuint index, Attribute& a) {
    // When the saved buffer is nonzero, the pointer read below is an offset into that buffer;
    // otherwise it is a client memory address.
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
}

void SavedDrawState::restore(GLuint index, const Attribute& a) {
    // glVertexAttribPointer captures whatever GL_ARRAY_BUFFER is bound, so the attribute's own
    // buffer must be bound first; buffer 0 makes the pointer a client address again.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(a.buffer));
    // The normalized flag was read as an integer and is folded to GL_TRUE or GL_FALSE here.
    glVertexAttribPointer(index, a.size, static_cast<GLenum>(a.type), a.normalized ? GL_TRUE : GL_FALSE, a.stride,
                          a.pointer);
    a.enabled ? glEnableVertexAttribArray(index) : glDisableVertexAttribArray(index);
}

}  // namespace oskit::gl
