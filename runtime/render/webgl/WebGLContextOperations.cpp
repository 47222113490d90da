// The WebGL calls that map onto GL one for one, the bindings, draws, rectangles and objects.
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/host/GLContext.h"
#include "runtime/host/ScreenMetrics.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

// True only for a top-level GL context (one with no parent) whose current framebuffer is
// m_defaultFramebuffer. It is false when no GLState is current.
bool WebGLContext::onScreen() const {
    return m_glContext && !m_glContext->parent() && GLState::current() &&
           GLState::current()->framebuffer == m_defaultFramebuffer;
}

// Off screen, the box is returned unchanged. On screen, the position is scaled and then offset,
// and the size is only scaled. For example, with scale 2 and offset 10, x 5 and width 100 become
// 20 and 200. The casts truncate, so a scaled 4.5 becomes 4.
std::array<GLint, 4> WebGLContext::screenRect(GLint x, GLint y, GLsizei width, GLsizei height) const {
    if (!onScreen()) {
        return {x, y, width, height};
    }
    const float sx = ScreenMetrics::getCanvasScaleX();
    const float sy = ScreenMetrics::getCanvasScaleY();
    return {static_cast<GLint>(sx * static_cast<float>(x) + ScreenMetrics::getCanvasOffsetX()),
            static_cast<GLint>(sy * static_cast<float>(y) + ScreenMetrics::getCanvasOffsetY()),
            static_cast<GLint>(sx * static_cast<float>(width)),
            static_cast<GLint>(sy * static_cast<float>(height))};
}

void WebGLContext::markDrawn() {
    // A frame counts as drawn only for a top-level context drawing without a game framebuffer,
    // which is the canvas itself.
    if (!m_glContext->parent() && !m_framebufferBinding) {
        m_glContext->setDrew(true);
    }
}

bool WebGLContext::vertexIndexValid(const char* operation, GLuint index) const {
    // The index must be below the attribute count of the current GLState. With 16 attributes, 0 to
    // 15 pass and 16 is refused with INVALID_VALUE.
    if (index < static_cast<GLuint>(GLState::current()->vertexAttribCount())) {
        return true;
    }
    reportError(operation, "GL_INVALID_VALUE", "index out of range");
    return false;
}

void WebGLContext::activeTexture(GLenum texture) {
    if (ready()) {
        GLState::activeTexture(texture);
    }
}

void WebGLContext::blendColor(float r, float g, float b, float a) {
    if (ready()) {
        glBlendColor(r, g, b, a);
    }
}

void WebGLContext::blendEquation(GLenum mode) {
    if (ready()) {
        glBlendEquation(mode);
    }
}

void WebGLContext::blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    if (ready()) {
        glBlendEquationSeparate(modeRGB, modeAlpha);
    }
}

void WebGLContext::blendFunc(GLenum sfactor, GLenum dfactor) {
    if (ready()) {
        GLState::blendFunc(sfactor, dfactor);
    }
}

void WebGLContext::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    if (ready()) {
        GLState::blendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    }
}

GLenum WebGLContext::checkFramebufferStatus(GLenum target) {
    // When not ready, this returns 0 in place of a status from GL.
    return ready() ? glCheckFramebufferStatus(target) : 0;
}

void WebGLContext::clearColor(float r, float g, float b, float a) {
    if (ready()) {
        GLState::clearColor(r, g, b, a);
    }
}

void WebGLContext::clearDepth(float depth) {
    if (ready()) {
        glClearDepthf(depth);
    }
}

void WebGLContext::clearStencil(GLint s) {
    if (ready()) {
        glClearStencil(s);
    }
}

void WebGLContext::colorMask(bool r, bool g, bool b, bool a) {
    if (ready()) {
        GLState::colorMask(r, g, b, a);
    }
}

void WebGLContext::compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint width,
                                        GLint height, GLint border, ByteView data) {
    if (ready()) {
        // forgetTextureFile hears of the replaced level before the upload. Full-image calls pass
        // false here and sub-image calls pass true.
        forgetTextureFile(target, level, false);
        // The view's byte length is narrowed to GLsizei for GL.
        glCompressedTexImage2D(target, level, internalFormat, width, height, border,
                               static_cast<GLsizei>(data.byteLength), data.data);
    }
}

void WebGLContext::compressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                           GLint width, GLint height, GLenum format, ByteView data) {
    if (ready()) {
        forgetTextureFile(target, level, true);
        glCompressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format,
                                  static_cast<GLsizei>(data.byteLength), data.data);
    }
}

void WebGLContext::cullFace(GLenum mode) {
    if (ready()) {
        GLState::cullFace(mode);
    }
}

void WebGLContext::depthFunc(GLenum func) {
    if (ready()) {
        glDepthFunc(func);
    }
}

void WebGLContext::depthMask(bool flag) {
    if (ready()) {
        glDepthMask(flag);
    }
}

void WebGLContext::depthRange(float zNear, float zFar) {
    if (ready()) {
        glDepthRangef(zNear, zFar);
    }
}

void WebGLContext::disable(GLenum cap) {
    if (ready()) {
        GLState::disable(cap);
    }
}

void WebGLContext::enable(GLenum cap) {
    if (ready()) {
        GLState::enable(cap);
    }
}

void WebGLContext::disableVertexAttribArray(GLuint index) {
    if (ready() && vertexIndexValid("disableVertexAttribArray", index)) {
        GLState::disableVertexAttribArray(index);
    }
}

void WebGLContext::enableVertexAttribArray(GLuint index) {
    if (ready() && vertexIndexValid("enableVertexAttribArray", index)) {
        GLState::enableVertexAttribArray(index);
    }
}

// Both flush only: a script must never stall the frame waiting for the GPU.
void WebGLContext::finish() {
    if (ready()) {
        GLState::flush();
    }
}

void WebGLContext::flush() {
    if (ready()) {
        GLState::flush();
    }
}

void WebGLContext::frontFace(GLenum mode) {
    if (ready()) {
        GLState::frontFace(mode);
    }
}

void WebGLContext::generateMipmap(GLenum target) {
    if (ready()) {
        GLState::generateMipmap(target);
    }
}

void WebGLContext::hint(GLenum, GLenum) {
    // Both arguments are ignored, and no GL call is made beyond making the context current.
    makeCurrent();
}

void WebGLContext::lineWidth(float width) {
    if (ready()) {
        glLineWidth(width);
    }
}

void WebGLContext::polygonOffset(float factor, float units) {
    if (ready()) {
        glPolygonOffset(factor, units);
    }
}

void WebGLContext::sampleCoverage(float value, bool invert) {
    if (ready()) {
        glSampleCoverage(value, invert);
    }
}

void WebGLContext::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (ready()) {
        GLState::stencilFunc(func, ref, mask);
    }
}

void WebGLContext::stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    if (ready()) {
        GLState::stencilFuncSeparate(face, func, ref, mask);
    }
}

void WebGLContext::stencilMask(GLuint mask) {
    if (ready()) {
        GLState::stencilMask(mask);
    }
}

void WebGLContext::stencilMaskSeparate(GLenum face, GLuint mask) {
    if (ready()) {
        GLState::stencilMaskSeparate(face, mask);
    }
}

void WebGLContext::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    if (ready()) {
        GLState::stencilOp(fail, zfail, zpass);
    }
}

void WebGLContext::stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    if (ready()) {
        GLState::stencilOpSeparate(face, fail, zfail, zpass);
    }
}

void WebGLContext::texParameterf(GLenum target, GLenum pname, float param) {
    if (ready()) {
        // Unlike texParameteri, which goes through GLState, the float form goes straight to GL.
        glTexParameterf(target, pname, param);
    }
}

void WebGLContext::texParameteri(GLenum target, GLenum pname, GLint param) {
    if (ready()) {
        GLState::texParameteri(target, pname, param);
    }
}

void WebGLContext::uniform1f(UniformLocation location, float x) {
    if (ready()) {
        glUniform1f(location.value, x);
    }
}

void WebGLContext::uniform2f(UniformLocation location, float x, float y) {
    if (ready()) {
        glUniform2f(location.value, x, y);
    }
}

void WebGLContext::uniform3f(UniformLocation location, float x, float y, float z) {
    if (ready()) {
        glUniform3f(location.value, x, y, z);
    }
}

void WebGLContext::uniform4f(UniformLocation location, float x, float y, float z, float w) {
    if (ready()) {
        glUniform4f(location.value, x, y, z, w);
    }
}

void WebGLContext::uniform1i(UniformLocation location, GLint x) {
    if (ready()) {
        GLState::uniform1i(location.value, x);
    }
}

void WebGLContext::uniform2i(UniformLocation location, GLint x, GLint y) {
    if (ready()) {
        glUniform2i(location.value, x, y);
    }
}

void WebGLContext::uniform3i(UniformLocation location, GLint x, GLint y, GLint z) {
    if (ready()) {
        glUniform3i(location.value, x, y, z);
    }
}

void WebGLContext::uniform4i(UniformLocation location, GLint x, GLint y, GLint z, GLint w) {
    if (ready()) {
        glUniform4i(location.value, x, y, z, w);
    }
}

// Array uniforms pass whole groups only: a tail that does not fill a group is not read.
void WebGLContext::uniform1fv(UniformLocation location, FloatArray v) {
    if (ready()) {
        // For the single-value forms, the element count is the uniform count.
        glUniform1fv(location.value, static_cast<GLsizei>(v.count), v.data);
    }
}

void WebGLContext::uniform2fv(UniformLocation location, FloatArray v) {
    if (ready()) {
        GLState::uniform2fv(location.value, static_cast<GLsizei>(v.count / 2), v.data);
    }
}

void WebGLContext::uniform3fv(UniformLocation location, FloatArray v) {
    if (ready()) {
        // The count is whole groups of three. For example, seven floats give a count of 2, so only
        // the first six are read.
        glUniform3fv(location.value, static_cast<GLsizei>(v.count / 3), v.data);
    }
}

void WebGLContext::uniform4fv(UniformLocation location, FloatArray v) {
    if (ready()) {
        GLState::uniform4fv(location.value, static_cast<GLsizei>(v.count / 4), v.data);
    }
}

void WebGLContext::uniform1iv(UniformLocation location, IntArray v) {
    if (ready()) {
        glUniform1iv(location.value, static_cast<GLsizei>(v.count), v.data);
    }
}

void WebGLContext::uniform2iv(UniformLocation location, IntArray v) {
    if (ready()) {
        glUniform2iv(location.value, static_cast<GLsizei>(v.count / 2), v.data);
    }
}

void WebGLContext::uniform3iv(UniformLocation location, IntArray v) {
    if (ready()) {
        glUniform3iv(location.value, static_cast<GLsizei>(v.count / 3), v.data);
    }
}

void WebGLContext::uniform4iv(UniformLocation location, IntArray v) {
    if (ready()) {
        glUniform4iv(location.value, static_cast<GLsizei>(v.count / 4), v.data);
    }
}

void WebGLContext::uniformMatrix2fv(UniformLocation location, bool transpose, FloatArray v) {
    if (ready()) {
        // A matrix takes 4, 9 or 16 floats. For example, 20 floats passed to uniformMatrix4fv set
        // one matrix, and the last four are not read.
        glUniformMatrix2fv(location.value, static_cast<GLsizei>(v.count / 4), transpose, v.data);
    }
}

void WebGLContext::uniformMatrix3fv(UniformLocation location, bool transpose, FloatArray v) {
    if (ready()) {
        glUniformMatrix3fv(location.value, static_cast<GLsizei>(v.count / 9), transpose, v.data);
    }
}

void WebGLContext::uniformMatrix4fv(UniformLocation location, bool transpose, FloatArray v) {
    if (ready()) {
        glUniformMatrix4fv(location.value, static_cast<GLsizei>(v.count / 16), transpose, v.data);
    }
}

void WebGLContext::vertexAttrib1f(GLuint index, float x) {
    if (ready()) {
        glVertexAttrib1f(index, x);
    }
}

void WebGLContext::vertexAttrib2f(GLuint index, float x, float y) {
    if (ready()) {
        glVertexAttrib2f(index, x, y);
    }
}

void WebGLContext::vertexAttrib3f(GLuint index, float x, float y, float z) {
    if (ready()) {
        glVertexAttrib3f(index, x, y, z);
    }
}

void WebGLContext::vertexAttrib4f(GLuint index, float x, float y, float z, float w) {
    if (ready()) {
        glVertexAttrib4f(index, x, y, z, w);
    }
}

void WebGLContext::vertexAttrib1fv(GLuint index, FloatArray v) {
    // An array shorter than the attribute's component count is ignored without an error, so GL
    // never reads past its end. For example, two floats given to vertexAttrib3fv do nothing.
    if (ready() && v.count >= 1) {
        glVertexAttrib1fv(index, v.data);
    }
}

void WebGLContext::vertexAttrib2fv(GLuint index, FloatArray v) {
    if (ready() && v.count >= 2) {
        glVertexAttrib2fv(index, v.data);
    }
}

void WebGLContext::vertexAttrib3fv(GLuint index, FloatArray v) {
    if (ready() && v.count >= 3) {
        glVertexAttrib3fv(index, v.data);
    }
}

void WebGLContext::vertexAttrib4fv(GLuint index, FloatArray v) {
    if (ready() && v.count >= 4) {
        glVertexAttrib4fv(index, v.data);
    }
}

void WebGLContext::vertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride,
                                       int64_t offset) {
    if (!ready() || !vertexIndexValid("vertexAttribPointer", index)) {
        return;
    }
    // Without a bound buffer GL would take the offset as an address in this process.
    if (GLState::current()->arrayBuffer == 0) {
        reportError("vertexAttribPointer", "GL_INVALID_OPERATION", "no ARRAY_BUFFER bound");
        return;
    }
    // GL takes the buffer offset as a pointer value, so the 64-bit offset goes through intptr_t.
    GLState::vertexAttribPointer(index, size, type, normalized, stride,
                                 reinterpret_cast<const void*>(static_cast<intptr_t>(offset)));
    // The list grows to index + 1 when needed. For example, index 5 on a list of size 2 makes it
    // size 6, and the new middle entries hold no buffer.
    if (m_attribBuffers.size() <= index) {
        m_attribBuffers.resize(index + 1);
    }
    // The buffer recorded for the attribute is the one bound now, so later draws can check that it
    // still has a name.
    m_attribBuffers[index] = m_arrayBufferBinding;
}

bool WebGLContext::attribBuffersLive(const char* operation) const {
    const std::vector<VertexAttribState>& attribs = GLState::current()->vertexAttribs;
    // The walk stops at the shorter of the two lists, and only enabled attributes are checked.
    for (size_t i = 0; i < m_attribBuffers.size() && i < attribs.size(); ++i) {
        // Deleting a buffer unbinds it from the attributes, leaving the offset as a pointer.
        if (attribs[i].enabled && m_attribBuffers[i] && m_attribBuffers[i]->name() == 0) {
            reportError(operation, "GL_INVALID_OPERATION", "vertex attribute buffer deleted");
            return false;
        }
    }
    return true;
}

void WebGLContext::bindBuffer(GLenum target, WebGLBuffer* buffer) {
    if (!ready()) {
        return;
    }
    const GLuint name = buffer ? buffer->name() : 0;
    // Only the array and element-array targets are recorded and go through GLState. Any other
    // target goes straight to glBindBuffer with no record kept.
    if (target == GL_ARRAY_BUFFER) {
        m_arrayBufferBinding = ObjectRef<WebGLBuffer>(buffer);
    } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
        m_elementArrayBufferBinding = ObjectRef<WebGLBuffer>(buffer);
    } else {
        glBindBuffer(target, name);
        return;
    }
    GLState::bindBuffer(target, name);
}

void WebGLContext::bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer) {
    if (!ready() || target != GL_FRAMEBUFFER) {
        return;
    }
    const GLuint name = framebuffer ? framebuffer->name() : m_defaultFramebuffer;
    m_framebufferBinding = ObjectRef<WebGLFramebuffer>(framebuffer);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, name);
    // Here only the viewport is re-issued after the bind.
    m_glContext->applyViewport(false);
}

void WebGLContext::bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer) {
    if (!ready() || target != GL_RENDERBUFFER) {
        return;
    }
    m_renderbufferBinding = ObjectRef<WebGLRenderbuffer>(renderbuffer);
    GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer ? renderbuffer->name() : 0);
}

void WebGLContext::bindTexture(GLenum target, WebGLTexture* texture) {
    if (!ready()) {
        return;
    }
    const GLuint name = texture ? texture->name() : 0;
    // Names above INT32_MAX read as negative once cast and are refused.
    if (static_cast<GLint>(name) < 0) {
        reportError("bindTexture", "GL_INVALID_VALUE", "texture id inValid");
        return;
    }
    GLState::bindTextureObject(target, texture, name);
    GLState::bindTexture(target, name);
    if (ImageCache* cache = imageCache()) {
        cache->setCurrentTexture(texture ? texture->cachedTexture() : nullptr);
    }
}

void WebGLContext::useProgram(WebGLProgram* program) {
    if (!ready()) {
        return;
    }
    m_currentProgram = ObjectRef<WebGLProgram>(program);
    GLState::useProgram(program ? program->name() : 0);
}

void WebGLContext::clear(GLbitfield mask) {
    if (!ready()) {
        return;
    }
    // The frame is marked drawn before GL clears.
    markDrawn();
    GLState::clear(mask);
}

void WebGLContext::drawArrays(GLenum mode, GLint first, GLsizei count) {
    // A draw that would read an enabled attribute whose buffer was deleted is refused before GL
    // runs.
    if (!ready() || !attribBuffersLive("drawArrays")) {
        return;
    }
    GLState::drawArrays(mode, first, count);
    markDrawn();
}

void WebGLContext::drawElements(GLenum mode, GLsizei count, GLenum type, int64_t offset) {
    if (!ready()) {
        return;
    }
    // Likewise the offset would be read as an address of indices in this process.
    if (GLState::current()->elementArrayBuffer == 0) {
        reportError("drawElements", "GL_INVALID_OPERATION", "no ELEMENT_ARRAY_BUFFER bound");
        return;
    }
    if (!attribBuffersLive("drawElements")) {
        return;
    }
    // As in vertexAttribPointer, the offset becomes a pointer value that GL reads inside the bound
    // element buffer.
    const void* indices = reinterpret_cast<const void*>(static_cast<intptr_t>(offset));
    // The cache learns which textures are still drawn, so low memory spares them.
    if (ImageCache* cache = imageCache()) {
        cache->drawElements(mode, count, type, indices);
    } else {
        GLState::drawElements(mode, count, type, indices);
    }
    markDrawn();
}

// The canvas-unit box goes to the GL context, which issues it in screen pixels while the screen
// framebuffer is bound and re-issues it when a later bindFramebuffer moves on or off the screen.
void WebGLContext::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!ready()) {
        return;
    }
    // The box is stored in canvas units, so it can be re-issued later.
    m_glContext->setTargetViewport(x, y, width, height);
    // It is converted to screen pixels only while the screen framebuffer is current.
    const std::array<GLint, 4> box = screenRect(x, y, width, height);
    GLState::viewport(box[0], box[1], box[2], box[3]);
    m_glContext->applyViewport(false);
}

void WebGLContext::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!ready()) {
        return;
    }
    // The scissor box follows the same path as viewport: it is stored in canvas units and issued
    // now in screen pixels when on screen.
    m_glContext->setTargetScissor(x, y, width, height);
    const std::array<GLint, 4> box = screenRect(x, y, width, height);
    GLState::scissor(box[0], box[1], box[2], box[3]);
    m_glContext->applyViewport(false);
}

void WebGLContext::copyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y,
                                  GLsizei width, GLsizei height, GLint border) {
    if (!ready()) {
        return;
    }
    // Only the source rectangle, which is read from the current framebuffer, is scaled to screen
    // pixels. The destination offsets are texture texels and are left as given.
    const std::array<GLint, 4> box = screenRect(x, y, width, height);
    forgetTextureFile(target, level, false);
    glCopyTexImage2D(target, level, internalFormat, box[0], box[1], box[2], box[3], border);
}

void WebGLContext::copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                     GLint y, GLsizei width, GLsizei height) {
    if (!ready()) {
        return;
    }
    const std::array<GLint, 4> box = screenRect(x, y, width, height);
    forgetTextureFile(target, level, true);
    GLState::copyTexSubImage2D(target, level, xoffset, yoffset, box[0], box[1], box[2], box[3]);
}

void WebGLContext::pixelStorei(GLenum pname, GLint value) {
    if (!ready()) {
        return;
    }
    switch (pname) {
        case GL_PACK_ALIGNMENT:
        case GL_UNPACK_ALIGNMENT:
            // Alignments other than 1, 2, 4 and 8 are dropped without an error.
            if (value == 1 || value == 2 || value == 4 || value == 8) {
                GLState::pixelStorei(pname, value);
            }
            break;
        case kUnpackFlipYWebGL:
            // The flip and premultiply settings are kept on the context for its own uploads and
            // are never passed to GL. Any other parameter name is ignored.
            m_flipY = value != 0;
            break;
        case kUnpackPremultiplyAlphaWebGL:
            m_premultiplyAlpha = value != 0;
            break;
        default:
            break;
    }
}

template <class Object>
Variant WebGLContext::adoptNew(Object* object) {
    return Variant::fromObject(object, true);
}

Variant WebGLContext::createBuffer() {
    return ready() ? adoptNew(WebGLBuffer::create()) : Variant::null();
}

Variant WebGLContext::createFramebuffer() {
    return ready() ? adoptNew(WebGLFramebuffer::create()) : Variant::null();
}

Variant WebGLContext::createProgram() {
    return ready() ? adoptNew(WebGLProgram::create()) : Variant::null();
}

Variant WebGLContext::createRenderbuffer() {
    return ready() ? adoptNew(WebGLRenderbuffer::create()) : Variant::null();
}

Variant WebGLContext::createShader(GLenum type) {
    return ready() ? adoptNew(WebGLShader::create(type)) : Variant::null();
}

Variant WebGLContext::createWebGLTexture() {
    return ready() ? adoptNew(WebGLTexture::create()) : Variant::null();
}

// Deletes of none, or of an object already deleted, are dropped with an error: GL would otherwise
// see name 0, which for framebuffers and renderbuffers means the defaults.
namespace {

bool deletable(const char* operation, const WebGLObject* object) {
    if (object && object->name() != 0) {
        return true;
    }
    // Unlike a quiet drop, the caller's operation name is reported with INVALID_VALUE.
    WebGLContext::reportError(operation, "GL_INVALID_VALUE",
                              object ? "object already deleted" : "null object");
    return false;
}

}  // namespace

void WebGLContext::deleteBuffer(WebGLBuffer* buffer) {
    if (!ready() || !deletable("deleteBuffer", buffer)) {
        return;
    }
    // The name is deleted in GL before clearName, so the later check for 0 catches repeat deletes.
    GLState::deleteBuffer(buffer->name());
    buffer->clearName();
    if (m_arrayBufferBinding.get() == buffer) {
        m_arrayBufferBinding.reset();
    } else if (m_elementArrayBufferBinding.get() == buffer) {
        m_elementArrayBufferBinding.reset();
    }
}

void WebGLContext::deleteFramebuffer(WebGLFramebuffer* framebuffer) {
    if (!ready() || !deletable("deleteFramebuffer", framebuffer)) {
        return;
    }
    GLState::deleteFramebuffer(framebuffer->name());
    framebuffer->clearName();
    if (m_framebufferBinding.get() == framebuffer) {
        // Rebinding through bindFramebuffer clears the record and points GL back at
        // m_defaultFramebuffer.
        bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    }
}

void WebGLContext::deleteProgram(WebGLProgram* program) {
    if (!ready() || !deletable("deleteProgram", program)) {
        return;
    }
    GLState::deleteProgram(program->name());
    program->clearName();
    // The context's record of the current program is dropped along with the name.
    if (m_currentProgram.get() == program) {
        m_currentProgram.reset();
    }
}

void WebGLContext::deleteRenderbuffer(WebGLRenderbuffer* renderbuffer) {
    if (!ready() || !deletable("deleteRenderbuffer", renderbuffer)) {
        return;
    }
    GLState::deleteRenderbuffer(renderbuffer->name());
    renderbuffer->clearName();
    if (m_renderbufferBinding.get() == renderbuffer) {
        m_renderbufferBinding.reset();
    }
}

void WebGLContext::deleteShader(WebGLShader* shader) {
    if (!ready() || !deletable("deleteShader", shader)) {
        return;
    }
    GLState::deleteShader(shader->name());
    shader->clearName();
}

void WebGLContext::deleteTexture(WebGLTexture* texture) {
    if (!ready() || !deletable("deleteTexture", texture)) {
        return;
    }
    // The name is saved before forgetName, because GL deletes it afterwards.
    const GLuint name = texture->name();
    texture->forgetName();
    GLState::deleteTexture(name);
    GLState::releaseTextureObject(texture);
}

void WebGLContext::attachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("attachShader", "GL_INVALID_VALUE", "null program");
        return;
    }
    if (!program->attachShader(shader)) {
        logMessage(LogError, "%s attachShader error", "attachShader");
    }
    GLState::attachShader(program->name(), shader ? shader->name() : 0);
}

void WebGLContext::detachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("detachShader", "GL_INVALID_VALUE", "null program");
        return;
    }
    if (!program->detachShader(shader)) {
        logMessage(LogError, "%s detachShader error", "detachShader");
    }
    glDetachShader(program->name(), shader ? shader->name() : 0);
}

void WebGLContext::compileShader(WebGLShader* shader) {
    if (ready() && shader) {
        GLState::compileShader(shader->name());
    }
}

void WebGLContext::linkProgram(WebGLProgram* program) {
    if (ready() && program) {
        GLState::linkProgram(program->name());
    }
}

void WebGLContext::validateProgram(WebGLProgram* program) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("validateProgram", "GL_INVALID_VALUE", "null program");
        return;
    }
    glValidateProgram(program->name());
}

void WebGLContext::bindAttribLocation(WebGLProgram* program, GLuint index, const std::string& name) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("bindAttribLocation", "GL_INVALID_VALUE", "null program");
        return;
    }
    GLState::bindAttribLocation(program->name(), index, name.c_str());
}

void WebGLContext::shaderSource(WebGLShader* shader, const std::string& source) {
    if (!ready()) {
        return;
    }
    if (!shader) {
        reportError("shaderSource", "GL_INVALID_VALUE", "null shader");
        return;
    }
    const GLchar* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    // The source goes to GL unchanged, with an explicit length, and is not stored on the shader.
    glShaderSource(shader->name(), 1, &text, &length);
}

void WebGLContext::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                           WebGLRenderbuffer* renderbuffer) {
    // A null renderbuffer does nothing here, so it cannot be used to detach.
    if (ready() && renderbuffer) {
        framebufferRenderbufferName(target, attachment, renderbufferTarget, renderbuffer->name());
    }
}

void WebGLContext::framebufferRenderbufferName(GLenum target, GLenum attachment, GLenum, GLuint name) {
    // Nothing happens while GL's bound framebuffer is 0.
    if (ready() && GLState::current()->framebuffer != 0) {
        GLState::framebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, name);
    }
}

void WebGLContext::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                        WebGLTexture* texture, GLint level) {
    // Requires a non-zero bound framebuffer and a texture that still has a name. Nothing is
    // recorded on the framebuffer object.
    if (ready() && GLState::current()->framebuffer != 0 && texture && texture->name() != 0) {
        GLState::framebufferTexture2D(target, attachment, textarget, texture->name(), level);
    }
}

void WebGLContext::renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) {
    if (!ready() || target != GL_RENDERBUFFER) {
        return;
    }
    // Sizes go to GL unchecked here, and no size is recorded on the renderbuffer.
    switch (internalFormat) {
        case GL_RGBA4:
        case GL_RGB5_A1:
        case GL_RGB565:
        case GL_DEPTH_COMPONENT16:
        case kDepthComponent24OES:
        case GL_STENCIL_INDEX8:
            GLState::renderbufferStorage(target, internalFormat, width, height);
            return;
        case kDepthStencil:
            if (m_glContext->packedDepthStencil()) {
                GLState::renderbufferStorage(target, kDepth24Stencil8OES, width, height);
                return;
            }
            break;
        default:
            break;
    }
    reportError("renderbufferStorage", "GL_INVALID_ENUM", "invalid internalformat");
}

void WebGLContext::bufferData(GLenum target, const Variant& sizeOrData, GLenum usage) {
    if (!ready()) {
        return;
    }
    // A number gives a size to allocate with no data. A typed array gives both its byte length and
    // its bytes. Any other kind of value does nothing and reports no error.
    if (sizeOrData.kind() == VariantNumber) {
        const double size = sizeOrData.number();
        // Written as a negated range test so NaN is refused as well, since every comparison with
        // NaN is false. For example, 1e10 is refused, and 12.7 passes and truncates to 12.
        if (!(size >= 0 && size <= static_cast<double>(INT32_MAX))) {
            reportError("bufferData", "GL_INVALID_VALUE", "size out of range");
            return;
        }
        GLState::bufferData(target, static_cast<GLsizeiptr>(size), nullptr, usage);
    } else if (sizeOrData.isTypedArray()) {
        GLState::bufferData(target, static_cast<GLsizeiptr>(sizeOrData.byteLength()), sizeOrData.data(),
                            usage);
    }
}

void WebGLContext::bufferDataRaw(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // No range or kind checks are made here; the size and pointer go to GLState as given.
    if (ready()) {
        GLState::bufferData(target, size, data, usage);
    }
}

void WebGLContext::bufferSubData(GLenum target, int64_t offset, ByteView data) {
    if (ready()) {
        // The 64-bit offset is narrowed to GLintptr, and the view's length to GLsizeiptr.
        glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(data.byteLength),
                        data.data);
    }
}

}  // namespace tavix
