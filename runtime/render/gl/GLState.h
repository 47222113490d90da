#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/gl/GLFunctions.h"

namespace tavix {

// Texture targets beyond GLES2 that the mirror still keeps a slot for.
constexpr GLenum kGLTexture3D = 0x806F;
constexpr GLenum kGLTexture2DArray = 0x8C1A;

// What one texture unit has bound: the GL names, and the script texture objects bound through
// bindTextureObject (each reference holds one count of its object).
struct TextureUnitState {
    GLuint texture2D = 0;
    GLuint textureCubeMap = 0;
    GLuint texture3D = 0;
    GLuint texture2DArray = 0;
    ObjectRef<CoreObject> object2D;
    ObjectRef<CoreObject> objectCubeMap;
    ObjectRef<CoreObject> object3D;
    ObjectRef<CoreObject> object2DArray;
};

struct VertexAttribState {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    bool normalized = false;
    GLsizei stride = 0;
    const void* pointer = nullptr;
    // The array buffer bound when the pointer was set, which `pointer` is an offset into; 0 when the
    // pointer was set without one or the buffer was deleted (through any state of the share group).
    GLuint buffer = 0;
    // Enabled here, but left disabled in GL by a switch because no buffer stands behind the pointer
    // (GL would read the offset as an address). The next pointer set with a buffer enables it again.
    bool heldDisabled = false;
};

// One attribute or uniform as GL describes it.
struct ActiveVariable {
    std::string name;
    GLint type = 0;
    GLint size = 0;
};

class GLState;

// The states of GL contexts that share objects (one share group). A buffer, texture, framebuffer or
// renderbuffer name deleted through any of them is gone for all, so it is dropped from every
// member's record; otherwise a member would bind it again on its next switch, by then dead or the
// name of another object.
struct GLShareGroup {
    std::vector<GLState*> members;
};

// The six cube-map face targets become GL_TEXTURE_CUBE_MAP; other targets stay as they are.
constexpr GLenum cubeMapTarget(GLenum target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z
               ? GL_TEXTURE_CUBE_MAP
               : target;
}

// The mirror of one GL context's state, and the call layer through which the runtime's GL calls go.
// The static calls issue the GL call and then record into the current state (when there is one),
// so code reads bindings without glGet round trips, and a switch between two states that share
// one platform context re-applies only what differs. Code that issues GL past the layer writes the
// matching public field itself. Main thread only.
class GLState {
public:
    // Needs the owning context's platform context current: it asks for the number of texture units.
    // The first form joins the process-wide share group; a null group makes one of its own.
    GLState();
    explicit GLState(std::shared_ptr<GLShareGroup> group);
    ~GLState();
    GLState(const GLState&) = delete;
    GLState& operator=(const GLState&) = delete;

    // Makes the vertex-attribute table (GL_MAX_VERTEX_ATTRIBS entries).
    void initVertexAttribs();

    int unitCount() const { return static_cast<int>(units.size()); }
    int vertexAttribCount() const { return static_cast<int>(vertexAttribs.size()); }
    bool capability(GLenum cap) const;
    const std::shared_ptr<GLShareGroup>& shareGroup() const { return m_shareGroup; }
    // The process-wide group: every state made without a group of its own.
    static const std::shared_ptr<GLShareGroup>& processShareGroup();

    static GLState* current() { return s_current; }
    // Makes `state` the current mirror; with `reapply` (both states run on one platform context)
    // first issues what differs from the state that was current.
    static void makeCurrent(GLState* state, bool reapply);
    // Lends the platform context to GL code that does not go through a mirror (the application's
    // own drawing and present): GL goes from `from` to a fresh context's state, which that code
    // expects. The current mirror stays as it was.
    static void lendPlatform(const GLState& from);
    // Takes a lent platform context back: everything `state` records is issued (the borrower
    // changed what it pleased), and `state` becomes the current mirror.
    static void reclaimPlatform(GLState& state);

    // The record, in the order the re-apply walks it.
    uint32_t unitsInUse = 1;  // one more than the highest unit ever made active
    uint32_t activeUnit = 0;
    GLuint arrayBuffer = 0;
    GLuint elementArrayBuffer = 0;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    GLuint program = 0;
    bool blend = false;
    bool cullFaceEnabled = false;
    bool depthTest = false;
    bool dither = true;
    bool polygonOffsetFill = false;
    bool sampleAlphaToCoverage = false;
    bool sampleCoverage = false;
    bool scissorTest = false;
    bool stencilTest = false;
    GLenum blendSrcRGB = GL_ONE;
    GLenum blendSrcAlpha = GL_ONE;
    GLenum blendDstRGB = GL_ZERO;
    GLenum blendDstAlpha = GL_ZERO;
    GLenum blendEquationRGB = GL_FUNC_ADD;
    GLenum blendEquationAlpha = GL_FUNC_ADD;
    GLenum stencilFuncFront = GL_ALWAYS;
    GLenum stencilFuncBack = GL_ALWAYS;
    GLint stencilRefFront = 0;
    GLint stencilRefBack = 0;
    GLuint stencilValueMaskFront = ~0u;
    GLuint stencilValueMaskBack = ~0u;
    GLuint stencilWriteMaskFront = ~0u;
    GLuint stencilWriteMaskBack = ~0u;
    GLenum stencilFailFront = GL_KEEP;
    GLenum stencilFailBack = GL_KEEP;
    GLenum stencilDepthFailFront = GL_KEEP;
    GLenum stencilDepthFailBack = GL_KEEP;
    GLenum stencilPassFront = GL_KEEP;
    GLenum stencilPassBack = GL_KEEP;
    std::array<GLfloat, 4> clearColorValue{0, 0, 0, 0};
    GLfloat clearDepthValue = 1;
    GLint clearStencilValue = 0;
    bool depthMaskValue = true;
    std::array<GLboolean, 4> colorMaskValue{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    std::array<GLint, 4> scissorBox{0, 0, -1, -1};   // a negative size means never set
    std::array<GLint, 4> viewportBox{0, 0, -1, -1};  // likewise
    std::vector<VertexAttribState> vertexAttribs;
    GLenum cullFaceMode = GL_BACK;
    GLenum frontFaceMode = GL_CCW;
    GLint packAlignment = 4;
    GLint unpackAlignment = 4;
    std::vector<TextureUnitState> units;

    // Draw calls issued through the layer since the frame's counter was last reset.
    static inline uint32_t drawCallCount = 0;

    // Recording calls: every one reaches GL, then the current state records it.
    static void activeTexture(GLenum unit);
    static void bindTexture(GLenum target, GLuint name);
    static void bindBuffer(GLenum target, GLuint name);
    static void bindFramebuffer(GLenum target, GLuint name);
    static void bindRenderbuffer(GLenum target, GLuint name);
    static void useProgram(GLuint name);
    static void enable(GLenum cap);
    static void disable(GLenum cap);
    static void blendFunc(GLenum src, GLenum dst);
    static void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    static void blendEquation(GLenum mode) { blendEquationSeparate(mode, mode); }
    static void blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
    static void stencilFunc(GLenum func, GLint ref, GLuint mask);
    static void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    static void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
    static void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
    static void stencilMask(GLuint mask);
    static void stencilMaskSeparate(GLenum face, GLuint mask);
    static void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    static void clearDepthf(GLfloat depth);
    static void clearStencil(GLint value);
    static void depthMask(GLboolean on);
    static void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
    static void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    static void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    static void cullFace(GLenum mode);
    static void frontFace(GLenum mode);
    static void pixelStorei(GLenum pname, GLint value);
    // Indices outside the attribute table reach GL (which reports the error) but are not recorded.
    static void enableVertexAttribArray(GLuint index);
    static void disableVertexAttribArray(GLuint index);
    // Records the pointer with the array buffer bound at the call.
    static void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                    GLsizei stride, const void* pointer);
    // Like GL, also unbinds the buffer from the current state's bindings and attributes, and drops
    // it from the records of the other states of its share group.
    static void deleteBuffer(GLuint name);
    // Uploads of at most this many bytes are queued with the command by Mesa's threaded dispatch
    // (its commands hold up to 8 KB).
    static constexpr GLsizeiptr kQueuedUploadBytes = 4096;
    // Replaces `size` bytes of the bound buffer's store from `offset`. A larger range from the
    // start goes as a queued piece at offset 0 and the rest after it: the threaded dispatch copies
    // a range that starts past 0 aside and runs on, but makes the calling thread wait for its
    // whole queue and upload a large range from 0 itself.
    static void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
    static void drawArrays(GLenum mode, GLint first, GLsizei count);
    static void drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);

    // Forwarding calls: GL only, nothing recorded.
    static void attachShader(GLuint program, GLuint shader) { gl().attachShader(program, shader); }
    static void bindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
        gl().bindAttribLocation(program, index, name);
    }
    static void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        gl().bufferData(target, size, data, usage);
    }
    static void clear(GLbitfield mask) { gl().clear(mask); }
    static void compileShader(GLuint shader) { gl().compileShader(shader); }
    static void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                  GLsizei width, GLsizei height) {
        gl().copyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
    }
    static GLuint createProgram() { return gl().createProgram(); }
    static GLuint createShader(GLenum type) { return gl().createShader(type); }
    static void deleteProgram(GLuint program) { gl().deleteProgram(program); }
    static void deleteShader(GLuint shader) { gl().deleteShader(shader); }
    static void finish() { gl().finish(); }
    static void flush() { gl().flush(); }
    static void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                        GLuint renderbuffer) {
        gl().framebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
    }
    static void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                     GLint level) {
        gl().framebufferTexture2D(target, attachment, textureTarget, texture, level);
    }
    static void generateMipmap(GLenum target) { gl().generateMipmap(target); }
    static GLint getAttribLocation(GLuint program, const GLchar* name) {
        return gl().getAttribLocation(program, name);
    }
    static GLenum getError() { return gl().getError(); }
    static void getIntegerv(GLenum pname, GLint* values) { gl().getIntegerv(pname, values); }
    static void getProgramiv(GLuint program, GLenum pname, GLint* values) {
        gl().getProgramiv(program, pname, values);
    }
    static void getShaderiv(GLuint shader, GLenum pname, GLint* values) {
        gl().getShaderiv(shader, pname, values);
    }
    static const GLubyte* getString(GLenum name) { return gl().getString(name); }
    static GLint getUniformLocation(GLuint program, const GLchar* name) {
        return gl().getUniformLocation(program, name);
    }
    static void linkProgram(GLuint program) { gl().linkProgram(program); }
    static void renderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
        gl().renderbufferStorage(target, format, width, height);
    }
    static void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                           GLint border, GLenum format, GLenum type, const void* pixels) {
        gl().texImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    }
    static void texParameteri(GLenum target, GLenum pname, GLint value) {
        gl().texParameteri(target, pname, value);
    }
    static void texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                              GLsizei height, GLenum format, GLenum type, const void* pixels) {
        gl().texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
    }
    static void uniform1f(GLint location, GLfloat value) { gl().uniform1f(location, value); }
    static void uniform1i(GLint location, GLint value) { gl().uniform1i(location, value); }
    static void uniform2fv(GLint location, GLsizei count, const GLfloat* values) {
        gl().uniform2fv(location, count, values);
    }
    static void uniform4fv(GLint location, GLsizei count, const GLfloat* values) {
        gl().uniform4fv(location, count, values);
    }

    static GLuint genBuffer();
    static GLuint genFramebuffer();
    static GLuint genRenderbuffer();
    static GLuint genTexture();
    // Like deleteBuffer: the name leaves the framebuffer or renderbuffer binding, or every unit's
    // texture bindings, of each state of the share group. A unit's texture object reference stays
    // (releaseTextureObject drops it).
    static void deleteFramebuffer(GLuint name);
    static void deleteRenderbuffer(GLuint name);
    static void deleteTexture(GLuint name);
    // One NUL-terminated source text.
    static void shaderSource(GLuint shader, const char* source);
    // Nothing reaches GL without a destination.
    static void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                           void* dest);
    static bool getActiveAttrib(GLuint program, GLuint index, ActiveVariable& out);
    static bool getActiveUniform(GLuint program, GLuint index, ActiveVariable& out);
    static std::string getProgramInfoLog(GLuint program);
    static std::string getShaderInfoLog(GLuint shader);

    // Helpers on the current state.
    // The name recorded for `target` on `unit`, an index or a GL_TEXTUREi enum; 0 for other targets
    // and for units outside the table.
    static GLuint getBoundTexture(GLenum unit, GLenum target);
    // The record half of bindTexture, for callers that issue glBindTexture themselves.
    static void recordTextureBinding(GLenum target, GLuint name);
    // Holds `texture` (or none) for `target` on the active unit and records `name`, its GL name
    // (0 for none). Nothing reaches GL.
    static void bindTextureObject(GLenum target, CoreObject* texture, GLuint name);
    // Drops every unit's reference to `texture`; the recorded names stay.
    static void releaseTextureObject(CoreObject* texture);
    static void recordCapability(GLenum cap, bool on);
    static void recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    static void recordStencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
    // Binds the framebuffer `contextState` records (the frame begins on the main context's own
    // target) and records it in the current state. The caller re-applies its viewport afterwards.
    static void rebindContextFramebuffer(const GLState& contextState);

private:
    // With `all`, issues everything `next` records, whatever `previous` holds.
    static void applyDifferences(GLState& next, const GLState& previous, bool all = false);

    TextureUnitState* activeUnitState();
    VertexAttribState* attrib(GLuint index);
    void recordStencilFunc(GLenum face, GLenum func, GLint ref, GLuint mask);
    void recordStencilOp(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
    void recordStencilMask(GLenum face, GLuint mask);
    enum class ObjectKind { Buffer, Texture, Framebuffer, Renderbuffer };
    void forget(ObjectKind kind, GLuint name);
    // Drops the deleted `name` from the records of the current state's share group.
    static void forgetInGroup(ObjectKind kind, GLuint name);

    std::shared_ptr<GLShareGroup> m_shareGroup;
    static inline GLState* s_current = nullptr;
};

}  // namespace tavix
