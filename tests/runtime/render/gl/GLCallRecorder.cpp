/*
 * Builds a GL function table whose entries do no GL work: each one formats its call as text,
 * appends it to the active recorder and answers from the recorder's public fields. The template
 * recordCall, keyed by a name literal wrapped in FixedName, supplies most entries, and record
 * picks the argument list from the slot's own pointer type. Entries that must write outputs, such
 * as generated names, buffer bytes, query answers and info logs, are written as lambdas that
 * record first and then answer. Every entry finds its recorder through the static active pointer,
 * which the constructor sets before installing the table and the destructor clears after restoring
 * the previous one.
 */
#include "tests/runtime/render/gl/GLCallRecorder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavix::test {

namespace {

// Lets a string literal be a template argument. N counts the terminating nul, so copy_n copies it
// and text is always nul-terminated.
template <std::size_t N>
struct FixedName {
    char text[N];
    constexpr FixedName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// There is one instantiation per name and signature. A non-void result is value-initialized, so
// glGetError answers 0 (GL_NO_ERROR), glGetString answers a null pointer and glGetUniformLocation
// answers 0.
template <FixedName Name, class R, class... A>
R recordCall(A... args) {
    GLCallRecorder::active().add(glCall(Name.text, args...));
    if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

// R and A are deduced from the slot's declared signature, so the argument list is never written
// out per entry.
template <FixedName Name, class R, class... A>
void record(R (*&slot)(A...)) {
    slot = &recordCall<Name, R, A...>;
}

// Only the count is recorded, not the output pointer. Names come from the nextName counter that
// createShader and createProgram also use: with nextName 1, n = 3 writes 1, 2, 3 and leaves
// nextName at 4.
template <FixedName Name>
void genNames(GLsizei n, GLuint* names) {
    // R cannot be deduced here, so void is named explicitly.
    recordCall<Name, void>(n);
    for (GLsizei i = 0; i < n; ++i) {
        names[i] = GLCallRecorder::active().nextName++;
    }
}

// Copies at most bufSize - 1 characters and then a nul. For the log "abc", bufSize 2 writes "a\0"
// and sets length to 1. bufSize 0 makes n equal to -1, so nothing is written and length is left as
// it was.
void writeLog(GLsizei bufSize, GLsizei* length, GLchar* text) {
    const std::string& log = GLCallRecorder::active().infoLog;
    GLsizei n = std::min<GLsizei>(bufSize - 1, static_cast<GLsizei>(log.size()));
    if (n < 0) {
        return;
    }
    std::memcpy(text, log.data(), static_cast<std::size_t>(n));
    text[n] = '\0';
    if (length) {
        *length = n;
    }
}

}  // namespace

GLCallRecorder::GLCallRecorder() {
    GLFunctions& t = m_table;
    record<"glActiveTexture">(t.activeTexture);
    record<"glAttachShader">(t.attachShader);
    record<"glBindAttribLocation">(t.bindAttribLocation);
    record<"glBindBuffer">(t.bindBuffer);
    record<"glBindFramebuffer">(t.bindFramebuffer);
    record<"glBindRenderbuffer">(t.bindRenderbuffer);
    record<"glBindTexture">(t.bindTexture);
    record<"glBlendFunc">(t.blendFunc);
    record<"glBlendFuncSeparate">(t.blendFuncSeparate);
    record<"glBlendEquationSeparate">(t.blendEquationSeparate);
    record<"glClear">(t.clear);
    record<"glClearColor">(t.clearColor);
    record<"glClearDepthf">(t.clearDepthf);
    record<"glClearStencil">(t.clearStencil);
    record<"glDepthMask">(t.depthMask);
    record<"glColorMask">(t.colorMask);
    record<"glCompileShader">(t.compileShader);
    record<"glCopyTexSubImage2D">(t.copyTexSubImage2D);
    record<"glCullFace">(t.cullFace);
    record<"glDeleteBuffers">(t.deleteBuffers);
    record<"glDeleteFramebuffers">(t.deleteFramebuffers);
    record<"glDeleteProgram">(t.deleteProgram);
    record<"glDeleteRenderbuffers">(t.deleteRenderbuffers);
    record<"glDeleteShader">(t.deleteShader);
    record<"glDeleteTextures">(t.deleteTextures);
    record<"glDisable">(t.disable);
    record<"glDisableVertexAttribArray">(t.disableVertexAttribArray);
    record<"glDrawArrays">(t.drawArrays);
    record<"glDrawElements">(t.drawElements);
    record<"glEnable">(t.enable);
    record<"glEnableVertexAttribArray">(t.enableVertexAttribArray);
    record<"glFinish">(t.finish);
    record<"glFlush">(t.flush);
    record<"glFramebufferRenderbuffer">(t.framebufferRenderbuffer);
    record<"glFramebufferTexture2D">(t.framebufferTexture2D);
    record<"glFrontFace">(t.frontFace);
    record<"glGenerateMipmap">(t.generateMipmap);
    record<"glGetActiveAttrib">(t.getActiveAttrib);
    record<"glGetActiveUniform">(t.getActiveUniform);
    record<"glGetError">(t.getError);
    record<"glGetString">(t.getString);
    record<"glGetUniformLocation">(t.getUniformLocation);
    record<"glLinkProgram">(t.linkProgram);
    record<"glPixelStorei">(t.pixelStorei);
    record<"glReadPixels">(t.readPixels);
    record<"glRenderbufferStorage">(t.renderbufferStorage);
    record<"glScissor">(t.scissor);
    record<"glShaderSource">(t.shaderSource);
    record<"glStencilFunc">(t.stencilFunc);
    record<"glStencilFuncSeparate">(t.stencilFuncSeparate);
    record<"glStencilMask">(t.stencilMask);
    record<"glStencilMaskSeparate">(t.stencilMaskSeparate);
    record<"glStencilOp">(t.stencilOp);
    record<"glStencilOpSeparate">(t.stencilOpSeparate);
    record<"glTexImage2D">(t.texImage2D);
    record<"glTexParameteri">(t.texParameteri);
    record<"glTexSubImage2D">(t.texSubImage2D);
    record<"glUniform1f">(t.uniform1f);
    record<"glUniform1i">(t.uniform1i);
    record<"glUniform2fv">(t.uniform2fv);
    record<"glUniform4fv">(t.uniform4fv);
    record<"glUseProgram">(t.useProgram);
    record<"glVertexAttribPointer">(t.vertexAttribPointer);
    record<"glViewport">(t.viewport);

    // These entries record only the count, as genNames does.
    t.genBuffers = &genNames<"glGenBuffers">;
    t.genFramebuffers = &genNames<"glGenFramebuffers">;
    t.genRenderbuffers = &genNames<"glGenRenderbuffers">;
    t.genTextures = &genNames<"glGenTextures">;
    // Each call replaces the whole store. With a null data pointer the store becomes size zero
    // bytes.
    t.bufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        recordCall<"glBufferData", void>(target, size, usage);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (data) {
            active().bufferData.assign(bytes, bytes + size);
        } else {
            active().bufferData.assign(static_cast<std::size_t>(size), 0);
        }
    };
    t.bufferSubData = [](GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
        recordCall<"glBufferSubData", void>(target, offset, size);
        std::vector<std::uint8_t>& store = active().bufferData;
        // The range is checked against the room left after offset rather than by forming offset +
        // size, so large values cannot wrap. With a store of 10, offset 8 and size 3, the check
        // finds 3 > 2 and writes nothing.
        if (offset < 0 || size < 0 || !data || static_cast<std::size_t>(offset) > store.size() ||
            static_cast<std::size_t>(size) > store.size() - static_cast<std::size_t>(offset)) {
            return;
        }
        std::memcpy(store.data() + offset, data, static_cast<std::size_t>(size));
    };
    t.createShader = [](GLenum type) {
        recordCall<"glCreateShader", void>(type);
        return active().nextName++;
    };
    t.createProgram = [] {
        recordCall<"glCreateProgram", void>();
        return active().nextName++;
    };
    // Only these two names get an answer; any other name, such as a maximum-length query, reads 0.
    t.getIntegerv = [](GLenum name, GLint* value) {
        recordCall<"glGetIntegerv", void>(name);
        *value = name == GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS ? active().maxCombinedTextureUnits
                 : name == GL_MAX_VERTEX_ATTRIBS             ? active().maxVertexAttribs
                                                             : 0;
    };
    // The reported length counts the terminating nul, so an empty log reports 1.
    t.getShaderiv = [](GLuint shader, GLenum name, GLint* value) {
        recordCall<"glGetShaderiv", void>(shader, name);
        *value = name == GL_COMPILE_STATUS    ? active().compileStatus
                 : name == GL_INFO_LOG_LENGTH ? static_cast<GLint>(active().infoLog.size() + 1)
                                              : 0;
    };
    // Every name other than GL_LINK_STATUS reads 0, including GL_INFO_LOG_LENGTH, so program logs
    // always come back empty.
    t.getProgramiv = [](GLuint program, GLenum name, GLint* value) {
        recordCall<"glGetProgramiv", void>(program, name);
        *value = name == GL_LINK_STATUS ? active().linkStatus : 0;
    };
    t.getShaderInfoLog = [](GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* text) {
        recordCall<"glGetShaderInfoLog", void>(shader, bufSize);
        writeLog(bufSize, length, text);
    };
    t.getProgramInfoLog = [](GLuint program, GLsizei bufSize, GLsizei* length, GLchar* text) {
        recordCall<"glGetProgramInfoLog", void>(program, bufSize);
        writeLog(bufSize, length, text);
    };
    // Attribute locations of the blit program: a_position 0, a_coord 1.
    t.getAttribLocation = [](GLuint program, const GLchar* name) {
        // Only the program is recorded. The name must point to a nul-terminated string, because
        // strcmp reads it.
        recordCall<"glGetAttribLocation", void>(program);
        return std::strcmp(name, "a_coord") == 0 ? 1 : 0;
    };

    // s_active is set before the table is installed, so the first call through the table already
    // finds this recorder.
    s_active = this;
    m_previous = setGLFunctions(&m_table);
}

// Undoes the constructor in reverse order: the previous table goes back first, then the active
// pointer is cleared.
GLCallRecorder::~GLCallRecorder() {
    setGLFunctions(m_previous);
    s_active = nullptr;
}

// exchange hands back the recorded list and leaves an empty one in a single step.
std::vector<std::string> GLCallRecorder::take() {
    return std::exchange(m_calls, {});
}

}  // namespace tavix::test
