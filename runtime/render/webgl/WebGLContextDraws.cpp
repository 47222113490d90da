// The WebGL vertex attributes, uniforms, array and index buffers, and the draws.
#include <algorithm>
#include <cstdint>

#include "runtime/core/CheckedSize.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"

namespace tavix {

// The limit is GLState's vertex attribute count. An index equal to that count is already out of
// range and gives INVALID_VALUE.
bool WebGLContext::vertexIndexValid(const char* operation, GLuint index) {
    if (index < static_cast<GLuint>(GLState::current()->vertexAttribCount())) {
        return true;
    }
    reportError(operation, GL_INVALID_VALUE, "index out of range");
    return false;
}

// Goes through GLState so the cached enabled flag, read by getVertexAttrib and the draw checks,
// matches GL.
void WebGLContext::disableVertexAttribArray(GLuint index) {
    if (ready() && vertexIndexValid("disableVertexAttribArray", index)) {
        GLState::disableVertexAttribArray(index);
    }
}

// Same path as disableVertexAttribArray; attribBuffersLive refuses draws while an enabled array
// lacks a buffer.
void WebGLContext::enableVertexAttribArray(GLuint index) {
    if (ready() && vertexIndexValid("enableVertexAttribArray", index)) {
        GLState::enableVertexAttribArray(index);
    }
}

// Each scalar setter writes only after uniformTarget accepts the location.
void WebGLContext::uniform1f(UniformLocation location, float x) {
    if (ready() && uniformTarget("uniform1f", location)) {
        glUniform1f(location.value, x);
    }
}

void WebGLContext::uniform2f(UniformLocation location, float x, float y) {
    if (ready() && uniformTarget("uniform2f", location)) {
        glUniform2f(location.value, x, y);
    }
}

void WebGLContext::uniform3f(UniformLocation location, float x, float y, float z) {
    if (ready() && uniformTarget("uniform3f", location)) {
        glUniform3f(location.value, x, y, z);
    }
}

void WebGLContext::uniform4f(UniformLocation location, float x, float y, float z, float w) {
    if (ready() && uniformTarget("uniform4f", location)) {
        glUniform4f(location.value, x, y, z, w);
    }
}

void WebGLContext::uniform1i(UniformLocation location, GLint x) {
    if (ready() && uniformTarget("uniform1i", location)) {
        GLState::uniform1i(location.value, x);
    }
}

void WebGLContext::uniform2i(UniformLocation location, GLint x, GLint y) {
    if (ready() && uniformTarget("uniform2i", location)) {
        glUniform2i(location.value, x, y);
    }
}

void WebGLContext::uniform3i(UniformLocation location, GLint x, GLint y, GLint z) {
    if (ready() && uniformTarget("uniform3i", location)) {
        glUniform3i(location.value, x, y, z);
    }
}

void WebGLContext::uniform4i(UniformLocation location, GLint x, GLint y, GLint z, GLint w) {
    if (ready() && uniformTarget("uniform4i", location)) {
        glUniform4i(location.value, x, y, z, w);
    }
}

// Array uniforms take whole groups: an empty array or one that ends inside a group is
// INVALID_VALUE, as is a transposed matrix. A null location reads nothing; one of another program
// is INVALID_OPERATION.
namespace {

// Returns through groups how many whole elements to pass to GL. It is false when the location, the
// length or transpose is refused.
bool uniformGroups(WebGLContext& gl, const char* operation, UniformLocation location, size_t count,
                   size_t group, bool transpose, GLsizei& groups) {
    if (!gl.uniformTarget(operation, location)) {
        return false;
    }
    // With a group of 3, a count of 7 is refused and a count of 6 gives 2 groups.
    if (count == 0 || count % group != 0) {
        gl.reportError(operation, GL_INVALID_VALUE, "array length is not a whole number of elements");
        return false;
    }
    if (transpose) {
        gl.reportError(operation, GL_INVALID_VALUE, "transpose must be false");
        return false;
    }
    // Clamped because GL takes the element count as a 32-bit GLsizei.
    groups = static_cast<GLsizei>(std::min<size_t>(count / group, INT32_MAX));
    return true;
}

}  // namespace

void WebGLContext::uniform1fv(UniformLocation location, FloatArray v) {
    GLsizei groups = 0;
    // The vector setters always pass transpose false, so only the matrix setters can hit that
    // refusal.
    if (ready() && uniformGroups(*this, "uniform1fv", location, v.count, 1, false, groups)) {
        glUniform1fv(location.value, groups, v.data);
    }
}

void WebGLContext::uniform2fv(UniformLocation location, FloatArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniform2fv", location, v.count, 2, false, groups)) {
        GLState::uniform2fv(location.value, groups, v.data);
    }
}

void WebGLContext::uniform3fv(UniformLocation location, FloatArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniform3fv", location, v.count, 3, false, groups)) {
        glUniform3fv(location.value, groups, v.data);
    }
}

void WebGLContext::uniform4fv(UniformLocation location, FloatArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniform4fv", location, v.count, 4, false, groups)) {
        GLState::uniform4fv(location.value, groups, v.data);
    }
}

void WebGLContext::uniform1iv(UniformLocation location, IntArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniform1iv", location, v.count, 1, false, groups)) {
        glUniform1iv(location.value, groups, v.data);
    }
}

void WebGLContext::uniform2iv(UniformLocation location, IntArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniform2iv", location, v.count, 2, false, groups)) {
        glUniform2iv(location.value, groups, v.data);
    }
}

void WebGLContext::uniform3iv(UniformLocation location, IntArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniform3iv", location, v.count, 3, false, groups)) {
        glUniform3iv(location.value, groups, v.data);
    }
}

void WebGLContext::uniform4iv(UniformLocation location, IntArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniform4iv", location, v.count, 4, false, groups)) {
        glUniform4iv(location.value, groups, v.data);
    }
}

void WebGLContext::uniformMatrix2fv(UniformLocation location, bool transpose, FloatArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniformMatrix2fv", location, v.count, 4, transpose, groups)) {
        // GL_FALSE is passed because a true transpose has already been refused.
        glUniformMatrix2fv(location.value, groups, GL_FALSE, v.data);
    }
}

void WebGLContext::uniformMatrix3fv(UniformLocation location, bool transpose, FloatArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniformMatrix3fv", location, v.count, 9, transpose, groups)) {
        glUniformMatrix3fv(location.value, groups, GL_FALSE, v.data);
    }
}

void WebGLContext::uniformMatrix4fv(UniformLocation location, bool transpose, FloatArray v) {
    GLsizei groups = 0;
    if (ready() && uniformGroups(*this, "uniformMatrix4fv", location, v.count, 16, transpose, groups)) {
        glUniformMatrix4fv(location.value, groups, GL_FALSE, v.data);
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
    // The fv forms need at least as many values as their width. A shorter array is ignored and no
    // error is recorded.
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
    if (!ready() || !checkVertexAttribPointer(index, size, type, stride, offset)) {
        return;
    }
    // Without a bound buffer GL would take the offset as an address in this process.
    if (GLState::current()->arrayBuffer == 0 || !m_arrayBufferBinding) {
        reportError("vertexAttribPointer", GL_INVALID_OPERATION, "no ARRAY_BUFFER bound");
        return;
    }
    // The offset is handed over as a pointer value, which GL reads as a byte offset into the bound
    // ARRAY_BUFFER.
    GLState::vertexAttribPointer(index, size, type, normalized, stride,
                                 reinterpret_cast<const void*>(static_cast<intptr_t>(offset)));
    // m_attribBuffers grows on demand and holds, per index, the WebGLBuffer that was pointed at.
    // getVertexAttrib, vertexCapacity and attribBuffersLive read it.
    if (m_attribBuffers.size() <= index) {
        m_attribBuffers.resize(index + 1);
    }
    m_attribBuffers[index] = m_arrayBufferBinding;
}

// Checks every enabled array against the pointer its buffer gave it, and stops at the first
// failure with INVALID_OPERATION.
bool WebGLContext::attribBuffersLive(const char* operation) {
    const std::vector<VertexAttribState>& attribs = GLState::current()->vertexAttribs;
    for (size_t i = 0; i < attribs.size(); ++i) {
        if (!attribs[i].enabled) {
            continue;
        }
        // Deleting a buffer unbinds it from the attributes, leaving the offset as a pointer.
        if (i < m_attribBuffers.size() && m_attribBuffers[i] && m_attribBuffers[i]->name() == 0) {
            reportError(operation, GL_INVALID_OPERATION, "vertex attribute buffer deleted");
            return false;
        }
        // Likewise an array that never got a pointer, or whose pointer has no buffer: GL would read
        // from address 0 plus the offset. Enabled arrays count whether or not the program reads them.
        if (attribs[i].buffer == 0) {
            reportError(operation, GL_INVALID_OPERATION, "enabled vertex attribute array has no buffer");
            return false;
        }
    }
    return true;
}

// Binds through GLState after recording the WebGLBuffer in this context's binding for the target.
void WebGLContext::bindBuffer(GLenum target, WebGLBuffer* buffer) {
    if (!ready()) {
        return;
    }
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) {
        reportError("bindBuffer", GL_INVALID_ENUM, "invalid target");
        return;
    }
    // A buffer serves the target it was first bound to for life: index data is kept for the draw
    // checks, and vertex data is never read as indices.
    if (buffer && buffer->target() != 0 && buffer->target() != target) {
        reportError("bindBuffer", GL_INVALID_OPERATION, "buffer bound to another target before");
        return;
    }
    // The first bind to a target fixes the buffer's target. Later binds to the same target pass
    // the check above.
    if (buffer && buffer->target() == 0) {
        buffer->setTarget(target);
    }
    (target == GL_ARRAY_BUFFER ? m_arrayBufferBinding : m_elementArrayBufferBinding) =
        ObjectRef<WebGLBuffer>(buffer);
    // A null buffer binds name 0, which unbinds the target.
    GLState::bindBuffer(target, buffer ? buffer->name() : 0);
}

void WebGLContext::clear(GLbitfield mask) {
    if (!ready()) {
        return;
    }
    // On the screen GL's scissor holds the clear to the canvas's part of it, as a browser clears
    // only the canvas.
    drawingBufferUsed(false);
    markDrawn();
    // Without the color bit, or when the bound drawing buffer has alpha, the clear runs as asked.
    if ((mask & GL_COLOR_BUFFER_BIT) == 0 || !opaqueDrawingBufferBound()) {
        GLState::clear(mask);
        return;
    }
    // The drawing buffer of a context without alpha is cleared to opaque, whatever alpha was asked.
    const auto color = GLState::current()->clearColorValue;
    const auto& m = m_colorMask;
    // Alpha is forced to 1 and alpha writes are enabled for this one clear. Then the page's clear
    // color and mask are put back, so clearColor(0,0,0,0) on a canvas without alpha clears to
    // (0,0,0,1).
    GLState::clearColor(color[0], color[1], color[2], 1);
    GLState::colorMask(m[0], m[1], m[2], GL_TRUE);
    GLState::clear(mask);
    GLState::clearColor(color[0], color[1], color[2], color[3]);
    // Restores GL's color mask from m_colorMask, the mask the page set.
    applyColorMask();
}

void WebGLContext::drawArrays(GLenum mode, GLint first, GLsizei count) {
    if (!ready() || !checkDrawArrays(mode, first, count)) {
        return;
    }
    drawingBufferUsed(false);
    // When an image cache exists the draw goes through it, and otherwise straight to GLState.
    if (ImageCache* cache = imageCache()) {
        cache->drawArrays(mode, first, count);
    } else {
        GLState::drawArrays(mode, first, count);
    }
    markDrawn();
}

void WebGLContext::drawElements(GLenum mode, GLsizei count, GLenum type, int64_t offset) {
    if (!ready() || !checkDrawElements(mode, count, type, offset)) {
        return;
    }
    drawingBufferUsed(false);
    // The offset into the bound ELEMENT_ARRAY_BUFFER is passed as a pointer value, as GL expects.
    const void* indices = reinterpret_cast<const void*>(static_cast<intptr_t>(offset));
    // The cache learns which textures are still drawn, so low memory spares them.
    if (ImageCache* cache = imageCache()) {
        cache->drawElements(mode, count, type, indices);
    } else {
        GLState::drawElements(mode, count, type, indices);
    }
    markDrawn();
}

// Returns the buffer bound to the target. A missing binding, or a bound buffer whose name is 0, is
// INVALID_OPERATION and returns null.
WebGLBuffer* WebGLContext::boundBufferFor(const char* operation, GLenum target) {
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) {
        reportError(operation, GL_INVALID_ENUM, "invalid target");
        return nullptr;
    }
    WebGLBuffer* buffer =
        (target == GL_ARRAY_BUFFER ? m_arrayBufferBinding : m_elementArrayBufferBinding).get();
    if (!buffer || buffer->name() == 0) {
        reportError(operation, GL_INVALID_OPERATION, "no buffer bound");
        return nullptr;
    }
    return buffer;
}

void WebGLContext::bufferData(GLenum target, const Variant& sizeOrData, GLenum usage) {
    if (!ready()) {
        return;
    }
    uint64_t size = 0;
    const void* data = nullptr;
    if (sizeOrData.kind() == VariantNumber) {
        const double number = sizeOrData.number();
        // NaN fails both comparisons and is refused, as are negative sizes and sizes past
        // INT32_MAX. A fractional size is truncated, so 10.7 becomes 10.
        if (!(number >= 0 && number <= static_cast<double>(INT32_MAX))) {
            reportError("bufferData", GL_INVALID_VALUE, "size out of range");
            return;
        }
        size = static_cast<uint64_t>(number);
    } else if (sizeOrData.isTypedArray()) {
        // A typed array gives its bytes and its length. A number leaves data null, so GL allocates
        // size bytes without copying any.
        size = sizeOrData.byteLength();
        data = sizeOrData.data();
    } else {
        reportError("bufferData", GL_INVALID_VALUE, "no size or data");
        return;
    }
    bufferDataRaw(target, static_cast<GLsizeiptr>(size), data, usage);
}

// The checks run in order: usage, size range, a live binding, then kMaxBufferBytes. So with
// several bad arguments, the earliest failing check names the error.
void WebGLContext::bufferDataRaw(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    if (!ready()) {
        return;
    }
    if (usage != GL_STREAM_DRAW && usage != GL_STATIC_DRAW && usage != GL_DYNAMIC_DRAW) {
        reportError("bufferData", GL_INVALID_ENUM, "invalid usage");
        return;
    }
    if (size < 0 || size > INT32_MAX) {
        reportError("bufferData", GL_INVALID_VALUE, "size out of range");
        return;
    }
    WebGLBuffer* buffer = boundBufferFor("bufferData", target);
    if (!buffer) {
        return;
    }
    // Refused before GL or the index copy touch a byte: a driver may clear or commit the whole
    // store up front, which for a hostile size takes longer than the script may run.
    if (static_cast<uint64_t>(size) > kMaxBufferBytes) {
        reportError("bufferData", GL_OUT_OF_MEMORY, "size larger than a buffer may be");
        return;
    }
    GLState::bufferData(target, size, data, usage);
    // dataChanged records the new length and usage, which the range checks and bufferSubData read,
    // and the new data.
    buffer->dataChanged(static_cast<uint64_t>(size), data, usage);
}

void WebGLContext::bufferSubData(GLenum target, int64_t offset, ByteView data) {
    if (!ready()) {
        return;
    }
    WebGLBuffer* buffer = boundBufferFor("bufferSubData", target);
    if (!buffer) {
        return;
    }
    // A null pointer is refused only when no typed array type came with it.
    if (!data.data && data.type == kJSTypedArrayTypeNone) {
        reportError("bufferSubData", GL_INVALID_VALUE, "no data");
        return;
    }
    // The end is offset + byteLength, checked for overflow, and it must fit in the buffer. A
    // 16-byte buffer with offset 8 and 12 bytes ends at 20 and is refused.
    const CheckedSize end = CheckedSize::fromSigned(offset) + data.byteLength;
    if (!end.fitsIn(buffer->byteLength())) {
        reportError("bufferSubData", GL_INVALID_VALUE, "data outside the buffer");
        return;
    }
    const auto size = static_cast<GLsizeiptr>(data.byteLength);
    // Applies only when the whole store is rewritten and the data is larger than
    // GLState::kQueuedUploadBytes. Smaller or partial writes go straight to bufferSubData.
    if (offset == 0 && data.byteLength == buffer->byteLength() && size > GLState::kQueuedUploadBytes) {
        // The whole store replaced: new storage, so the driver need not wait for the draws still
        // reading the old one (a software GL's rasteriser may be frames behind).
        GLState::bufferData(target, size, nullptr, buffer->usage());
    }
    GLState::bufferSubData(target, static_cast<GLintptr>(offset), size, data.data);
    // subDataChanged applies the same bytes to the buffer's own record at the same offset.
    buffer->subDataChanged(static_cast<uint64_t>(offset), data.data, data.byteLength);
}

}  // namespace tavix
