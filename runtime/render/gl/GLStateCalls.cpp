// The recording and special forwarding calls of GLState's call layer.
#include <algorithm>

#include "runtime/render/gl/GLState.h"

namespace tavix {

// GL receives every enum unchanged, but the record moves only for units inside the table, so
// activeUnit always indexes `units`. unitsInUse only grows, which bounds the units a re-apply has
// to visit. For example, GL_TEXTURE0 + 3 on an 8-unit table sets activeUnit to 3 and unitsInUse to
// at least 4.
void GLState::activeTexture(GLenum unit) {
    gl().activeTexture(unit);
    GLState* s = s_current;
    uint32_t index = unit - GL_TEXTURE0;  // below GL_TEXTURE0 wraps to a huge index
    if (s && index < s->units.size()) {
        s->activeUnit = index;
        s->unitsInUse = std::max(s->unitsInUse, index + 1);
    }
}

// The record half is shared with recordTextureBinding, so names bound here and names bound by
// callers that issue glBindTexture themselves are kept the same way.
void GLState::bindTexture(GLenum target, GLuint name) {
    gl().bindTexture(target, name);
    recordTextureBinding(target, name);
}

// Only the array and element-array targets are recorded; other targets reach GL but leave the
// record alone. arrayBuffer matters beyond binding, because vertexAttribPointer reads it to tie a
// pointer to its buffer.
void GLState::bindBuffer(GLenum target, GLuint name) {
    gl().bindBuffer(target, name);
    if (GLState* s = s_current) {
        if (target == GL_ARRAY_BUFFER) {
            s->arrayBuffer = name;
        } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
            s->elementArrayBuffer = name;
        }
    }
}

// The target is not looked at: any framebuffer target overwrites the single recorded framebuffer.
void GLState::bindFramebuffer(GLenum target, GLuint name) {
    gl().bindFramebuffer(target, name);
    if (GLState* s = s_current) {
        s->framebuffer = name;
    }
}

void GLState::bindRenderbuffer(GLenum target, GLuint name) {
    gl().bindRenderbuffer(target, name);
    if (GLState* s = s_current) {
        s->renderbuffer = name;
    }
}

void GLState::useProgram(GLuint name) {
    gl().useProgram(name);
    if (GLState* s = s_current) {
        s->program = name;
    }
}

// The record goes through recordCapability, the same entry that callers who enable in GL
// themselves use.
void GLState::enable(GLenum cap) {
    gl().enable(cap);
    recordCapability(cap, true);
}

void GLState::disable(GLenum cap) {
    gl().disable(cap);
    recordCapability(cap, false);
}

// One pair fills both the RGB and alpha fields, so a re-apply compares all four against later
// blendFuncSeparate calls.
void GLState::blendFunc(GLenum src, GLenum dst) {
    gl().blendFunc(src, dst);
    if (GLState* s = s_current) {
        s->blendSrcRGB = s->blendSrcAlpha = src;
        s->blendDstRGB = s->blendDstAlpha = dst;
    }
}

// GL takes the RGB pair before the alpha pair, so the fields are assigned by name here, not by
// argument position.
void GLState::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    gl().blendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    if (GLState* s = s_current) {
        s->blendSrcRGB = srcRGB;
        s->blendSrcAlpha = srcAlpha;
        s->blendDstRGB = dstRGB;
        s->blendDstAlpha = dstAlpha;
    }
}

namespace {

// The modes GL takes (min and max through the driver's blend extension); GL ignores the call
// with any other, so the record must too.
bool knownBlendEquation(GLenum mode) {
    constexpr GLenum kMin = 0x8007, kMax = 0x8008;
    return mode == GL_FUNC_ADD || mode == GL_FUNC_SUBTRACT || mode == GL_FUNC_REVERSE_SUBTRACT || mode == kMin ||
           mode == kMax;
}

}  // namespace

void GLState::blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    gl().blendEquationSeparate(modeRGB, modeAlpha);
    // Both modes must be known or neither field changes. For example, (GL_FUNC_ADD, 0) still
    // reaches GL, but the previous equations stay recorded because GL rejects the whole call.
    if (GLState* s = s_current; s && knownBlendEquation(modeRGB) && knownBlendEquation(modeAlpha)) {
        s->blendEquationRGB = modeRGB;
        s->blendEquationAlpha = modeAlpha;
    }
}

// Recording as GL_FRONT_AND_BACK writes the func, ref and mask into both the front and back
// fields.
void GLState::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    gl().stencilFunc(func, ref, mask);
    recordStencilFuncSeparate(GL_FRONT_AND_BACK, func, ref, mask);
}

void GLState::stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    gl().stencilFuncSeparate(face, func, ref, mask);
    recordStencilFuncSeparate(face, func, ref, mask);
}

// As with stencilFunc, the single-face form fills both faces' fail, depth-fail and pass fields.
void GLState::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    gl().stencilOp(fail, zfail, zpass);
    recordStencilOpSeparate(GL_FRONT_AND_BACK, fail, zfail, zpass);
}

void GLState::stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    gl().stencilOpSeparate(face, fail, zfail, zpass);
    recordStencilOpSeparate(face, fail, zfail, zpass);
}

void GLState::stencilMask(GLuint mask) {
    gl().stencilMask(mask);
    if (GLState* s = s_current) {
        s->recordStencilMask(GL_FRONT_AND_BACK, mask);
    }
}

void GLState::stencilMaskSeparate(GLenum face, GLuint mask) {
    gl().stencilMaskSeparate(face, mask);
    if (GLState* s = s_current) {
        s->recordStencilMask(face, mask);
    }
}

void GLState::clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    gl().clearColor(r, g, b, a);
    if (GLState* s = s_current) {
        s->clearColorValue = {r, g, b, a};
    }
}

void GLState::clearDepthf(GLfloat depth) {
    gl().clearDepthf(depth);
    if (GLState* s = s_current) {
        // GL keeps the value clamped to [0, 1].
        s->clearDepthValue = std::clamp(depth, 0.0f, 1.0f);
    }
}

void GLState::clearStencil(GLint value) {
    gl().clearStencil(value);
    if (GLState* s = s_current) {
        s->clearStencilValue = value;
    }
}

// Any nonzero GLboolean counts as true, as it does in GL.
void GLState::depthMask(GLboolean on) {
    gl().depthMask(on);
    if (GLState* s = s_current) {
        s->depthMaskValue = on != GL_FALSE;
    }
}

// The four values are stored as passed, not folded to GL_TRUE or GL_FALSE.
void GLState::colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    gl().colorMask(r, g, b, a);
    if (GLState* s = s_current) {
        s->colorMaskValue = {r, g, b, a};
    }
}

void GLState::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    gl().scissor(x, y, width, height);
    if (GLState* s = s_current) {
        s->scissorBox = {x, y, width, height};
    }
}

void GLState::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    gl().viewport(x, y, width, height);
    if (GLState* s = s_current) {
        s->viewportBox = {x, y, width, height};
    }
}

void GLState::cullFace(GLenum mode) {
    gl().cullFace(mode);
    if (GLState* s = s_current) {
        s->cullFaceMode = mode;
    }
}

void GLState::frontFace(GLenum mode) {
    gl().frontFace(mode);
    if (GLState* s = s_current) {
        s->frontFaceMode = mode;
    }
}

// Only the two alignments are recorded; other pnames reach GL untracked.
void GLState::pixelStorei(GLenum pname, GLint value) {
    gl().pixelStorei(pname, value);
    if (GLState* s = s_current) {
        if (pname == GL_PACK_ALIGNMENT) {
            s->packAlignment = value;
        } else if (pname == GL_UNPACK_ALIGNMENT) {
            s->unpackAlignment = value;
        }
    }
}

// GL now has the array enabled as asked, so the switch's hold no longer describes it.
void GLState::enableVertexAttribArray(GLuint index) {
    gl().enableVertexAttribArray(index);
    if (VertexAttribState* a = s_current ? s_current->attrib(index) : nullptr) {
        a->enabled = true;
        a->heldDisabled = false;
    }
}

// The attribute is now disabled in GL as well as in the record, so there is nothing left to hold.
void GLState::disableVertexAttribArray(GLuint index) {
    gl().disableVertexAttribArray(index);
    if (VertexAttribState* a = s_current ? s_current->attrib(index) : nullptr) {
        a->enabled = false;
        a->heldDisabled = false;
    }
}

// The pointer is recorded together with the array buffer bound at this moment, because the pointer
// is an offset into that buffer. A pointer set while arrayBuffer is 0 records buffer 0.
void GLState::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                  const void* pointer) {
    gl().vertexAttribPointer(index, size, type, normalized, stride, pointer);
    if (VertexAttribState* a = s_current ? s_current->attrib(index) : nullptr) {
        a->size = size;
        a->type = type;
        a->normalized = normalized != GL_FALSE;
        a->stride = stride;
        a->pointer = pointer;
        a->buffer = s_current->arrayBuffer;
        // A held attribute is recorded as enabled but disabled in GL; now that a buffer backs the
        // pointer, GL is enabled directly. The record already says enabled, so the layer call is
        // not needed.
        if (a->heldDisabled && a->buffer != 0) {
            gl().enableVertexAttribArray(index);
            a->heldDisabled = false;
        }
    }
}

// GL deletes the name first; the name then leaves the bindings and attributes of every state in
// the current state's share group.
void GLState::deleteBuffer(GLuint name) {
    gl().deleteBuffers(1, &name);
    forgetInGroup(ObjectKind::Buffer, name);
}

// Calls with a nonzero offset, at most 4096 bytes, or null data go as one call. For example,
// offset 0 with 10000 bytes becomes 4096 bytes at offset 0, then 5904 bytes at offset 4096 read
// from data + 4096.
void GLState::bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    if (offset != 0 || size <= kQueuedUploadBytes || !data) {
        gl().bufferSubData(target, offset, size, data);
        return;
    }
    gl().bufferSubData(target, 0, kQueuedUploadBytes, data);
    gl().bufferSubData(target, kQueuedUploadBytes, size - kQueuedUploadBytes,
                       static_cast<const unsigned char*>(data) + kQueuedUploadBytes);
}

// The count rises once per call issued, whether or not GL accepted the draw.
void GLState::drawArrays(GLenum mode, GLint first, GLsizei count) {
    gl().drawArrays(mode, first, count);
    ++drawCallCount;
}

void GLState::drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    gl().drawElements(mode, count, type, offset);
    ++drawCallCount;
}

// The name starts at 0, so a call that writes nothing returns 0, the name GL never generates.
GLuint GLState::genBuffer() {
    GLuint name = 0;
    gl().genBuffers(1, &name);
    return name;
}

GLuint GLState::genFramebuffer() {
    GLuint name = 0;
    gl().genFramebuffers(1, &name);
    return name;
}

GLuint GLState::genRenderbuffer() {
    GLuint name = 0;
    gl().genRenderbuffers(1, &name);
    return name;
}

GLuint GLState::genTexture() {
    GLuint name = 0;
    gl().genTextures(1, &name);
    return name;
}

// As with buffers, deleting through any state clears the name from every member's framebuffer
// record, so no member binds it again on a switch.
void GLState::deleteFramebuffer(GLuint name) {
    gl().deleteFramebuffers(1, &name);
    forgetInGroup(ObjectKind::Framebuffer, name);
}

void GLState::deleteRenderbuffer(GLuint name) {
    gl().deleteRenderbuffers(1, &name);
    forgetInGroup(ObjectKind::Renderbuffer, name);
}

// Every unit's recorded names for this texture are cleared in each state of the group; object
// references on the units stay until releaseTextureObject.
void GLState::deleteTexture(GLuint name) {
    gl().deleteTextures(1, &name);
    forgetInGroup(ObjectKind::Texture, name);
}

// A null length array makes GL read the source up to its terminating NUL.
void GLState::shaderSource(GLuint shader, const char* source) {
    gl().shaderSource(shader, 1, &source, nullptr);
}

// With no destination nothing is issued, so GL's error state is left untouched.
void GLState::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                         void* dest) {
    if (dest) {
        gl().readPixels(x, y, width, height, format, type, dest);
    }
}

namespace {

using ActiveQuery = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// The program's maximum name length, which counts the terminating NUL, sizes the buffer. size
// starts at -1 so that a query GL rejects, and which therefore writes nothing, is seen as a
// failure. For example, maxLength 12 and "uColor" written as 6 characters leaves a 6-character
// name.
bool queryActive(ActiveQuery query, GLenum maxLengthName, GLuint program, GLuint index, ActiveVariable& out) {
    GLint maxLength = 0;
    gl().getProgramiv(program, maxLengthName, &maxLength);
    // A program without active variables of this kind, or one GL does not accept, yields 0 here
    // and returns false before any query.
    if (maxLength <= 0) {
        return false;
    }
    out.name.assign(static_cast<std::size_t>(maxLength), '\0');
    GLsizei written = 0;
    GLint size = -1;
    GLenum type = 0;
    query(program, index, maxLength, &written, &size, &type, out.name.data());
    if (size < 0) {
        out.name.clear();
        return false;
    }
    // written counts characters without the NUL; clamping keeps the resize within the buffer.
    out.name.resize(static_cast<std::size_t>(std::clamp<GLsizei>(written, 0, maxLength)));
    out.type = static_cast<GLint>(type);
    out.size = size;
    return true;
}

using InfoLogQuery = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// The length GL reports includes the NUL, so a length below 1 means there is no log. The resize to
// `written` drops the NUL and anything GL left unwritten.
std::string readInfoLog(InfoLogQuery query, GLint length, GLuint object) {
    if (length < 1) {
        return {};
    }
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    query(object, length, &written, log.data());
    log.resize(static_cast<std::size_t>(std::clamp<GLsizei>(written, 0, length)));
    return log;
}

}  // namespace

// Program 0 returns false without asking GL.
bool GLState::getActiveAttrib(GLuint program, GLuint index, ActiveVariable& out) {
    if (program == 0) {
        return false;
    }
    return queryActive(gl().getActiveAttrib, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, program, index, out);
}

bool GLState::getActiveUniform(GLuint program, GLuint index, ActiveVariable& out) {
    return queryActive(gl().getActiveUniform, GL_ACTIVE_UNIFORM_MAX_LENGTH, program, index, out);
}

// If GL rejects the program, length stays 0 and the log comes back empty.
std::string GLState::getProgramInfoLog(GLuint program) {
    GLint length = 0;
    gl().getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    return readInfoLog(gl().getProgramInfoLog, length, program);
}

std::string GLState::getShaderInfoLog(GLuint shader) {
    GLint length = 0;
    gl().getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    return readInfoLog(gl().getShaderInfoLog, length, shader);
}

}  // namespace tavix
