/*
 * Keeps one table of GL entry points that the runtime's call layer reaches through gl(), so a test
 * can install its own table and see exactly which calls get to GL. Each field's type is taken from
 * the real function, so a replacement must match the GL signature exactly or the table fails to
 * compile. gl() reads the active pointer on every call, so a swap made with setGLFunctions is seen
 * at the next call, and the table it returns is what a test passes back to restore the earlier
 * one. Because every field has a default initialiser, a copy of realGLFunctions() with a few
 * entries overridden is a complete test table.
 */
#pragma once

#include <GLES2/gl2.h>

namespace tavix {

// The GL entry points the runtime's call layer uses, as one table of plain function pointers that
// starts out pointing at the real functions. Tests install a table of their own to see exactly
// which calls reach GL; the cost is one indirect call, as with any GL dispatch.
struct GLFunctions {
    // Entry<F> is the exact pointer type of function F, including any calling convention the GL
    // header puts on it, so a field and the function it defaults to always have the same type.
    template <auto F>
    using Entry = decltype(F);

    // Every field starts as the address of the real function. The layer calls entries without
    // checking them, so a test table that leaves one null fails at the first call through it.
    Entry<& ::glActiveTexture> activeTexture = ::glActiveTexture;
    Entry<& ::glAttachShader> attachShader = ::glAttachShader;
    Entry<& ::glBindAttribLocation> bindAttribLocation = ::glBindAttribLocation;
    Entry<& ::glBindBuffer> bindBuffer = ::glBindBuffer;
    Entry<& ::glBindFramebuffer> bindFramebuffer = ::glBindFramebuffer;
    Entry<& ::glBindRenderbuffer> bindRenderbuffer = ::glBindRenderbuffer;
    Entry<& ::glBindTexture> bindTexture = ::glBindTexture;
    Entry<& ::glBlendEquationSeparate> blendEquationSeparate = ::glBlendEquationSeparate;
    Entry<& ::glBlendFunc> blendFunc = ::glBlendFunc;
    Entry<& ::glBlendFuncSeparate> blendFuncSeparate = ::glBlendFuncSeparate;
    Entry<& ::glBufferData> bufferData = ::glBufferData;
    Entry<& ::glBufferSubData> bufferSubData = ::glBufferSubData;
    Entry<& ::glClear> clear = ::glClear;
    Entry<& ::glClearColor> clearColor = ::glClearColor;
    Entry<& ::glClearDepthf> clearDepthf = ::glClearDepthf;
    Entry<& ::glClearStencil> clearStencil = ::glClearStencil;
    Entry<& ::glColorMask> colorMask = ::glColorMask;
    Entry<& ::glCompileShader> compileShader = ::glCompileShader;
    Entry<& ::glCopyTexSubImage2D> copyTexSubImage2D = ::glCopyTexSubImage2D;
    Entry<& ::glCreateProgram> createProgram = ::glCreateProgram;
    Entry<& ::glCreateShader> createShader = ::glCreateShader;
    Entry<& ::glCullFace> cullFace = ::glCullFace;
    Entry<& ::glDeleteBuffers> deleteBuffers = ::glDeleteBuffers;
    Entry<& ::glDeleteFramebuffers> deleteFramebuffers = ::glDeleteFramebuffers;
    Entry<& ::glDeleteProgram> deleteProgram = ::glDeleteProgram;
    Entry<& ::glDeleteRenderbuffers> deleteRenderbuffers = ::glDeleteRenderbuffers;
    Entry<& ::glDeleteShader> deleteShader = ::glDeleteShader;
    Entry<& ::glDeleteTextures> deleteTextures = ::glDeleteTextures;
    Entry<& ::glDepthMask> depthMask = ::glDepthMask;
    Entry<& ::glDisable> disable = ::glDisable;
    Entry<& ::glDisableVertexAttribArray> disableVertexAttribArray = ::glDisableVertexAttribArray;
    Entry<& ::glDrawArrays> drawArrays = ::glDrawArrays;
    Entry<& ::glDrawElements> drawElements = ::glDrawElements;
    Entry<& ::glEnable> enable = ::glEnable;
    Entry<& ::glEnableVertexAttribArray> enableVertexAttribArray = ::glEnableVertexAttribArray;
    Entry<& ::glFinish> finish = ::glFinish;
    Entry<& ::glFlush> flush = ::glFlush;
    Entry<& ::glFramebufferRenderbuffer> framebufferRenderbuffer = ::glFramebufferRenderbuffer;
    Entry<& ::glFramebufferTexture2D> framebufferTexture2D = ::glFramebufferTexture2D;
    Entry<& ::glFrontFace> frontFace = ::glFrontFace;
    Entry<& ::glGenBuffers> genBuffers = ::glGenBuffers;
    Entry<& ::glGenFramebuffers> genFramebuffers = ::glGenFramebuffers;
    Entry<& ::glGenRenderbuffers> genRenderbuffers = ::glGenRenderbuffers;
    Entry<& ::glGenTextures> genTextures = ::glGenTextures;
    Entry<& ::glGenerateMipmap> generateMipmap = ::glGenerateMipmap;
    Entry<& ::glGetActiveAttrib> getActiveAttrib = ::glGetActiveAttrib;
    Entry<& ::glGetActiveUniform> getActiveUniform = ::glGetActiveUniform;
    Entry<& ::glGetAttribLocation> getAttribLocation = ::glGetAttribLocation;
    Entry<& ::glGetError> getError = ::glGetError;
    // GLState's constructor asks for the number of texture units through this entry, so a test
    // table's getIntegerv decides how many units a new state records.
    Entry<& ::glGetIntegerv> getIntegerv = ::glGetIntegerv;
    Entry<& ::glGetProgramInfoLog> getProgramInfoLog = ::glGetProgramInfoLog;
    Entry<& ::glGetProgramiv> getProgramiv = ::glGetProgramiv;
    Entry<& ::glGetShaderInfoLog> getShaderInfoLog = ::glGetShaderInfoLog;
    Entry<& ::glGetShaderiv> getShaderiv = ::glGetShaderiv;
    Entry<& ::glGetString> getString = ::glGetString;
    Entry<& ::glGetUniformLocation> getUniformLocation = ::glGetUniformLocation;
    Entry<& ::glLinkProgram> linkProgram = ::glLinkProgram;
    Entry<& ::glPixelStorei> pixelStorei = ::glPixelStorei;
    Entry<& ::glReadPixels> readPixels = ::glReadPixels;
    Entry<& ::glRenderbufferStorage> renderbufferStorage = ::glRenderbufferStorage;
    Entry<& ::glScissor> scissor = ::glScissor;
    Entry<& ::glShaderSource> shaderSource = ::glShaderSource;
    Entry<& ::glStencilFunc> stencilFunc = ::glStencilFunc;
    Entry<& ::glStencilFuncSeparate> stencilFuncSeparate = ::glStencilFuncSeparate;
    Entry<& ::glStencilMask> stencilMask = ::glStencilMask;
    Entry<& ::glStencilMaskSeparate> stencilMaskSeparate = ::glStencilMaskSeparate;
    Entry<& ::glStencilOp> stencilOp = ::glStencilOp;
    Entry<& ::glStencilOpSeparate> stencilOpSeparate = ::glStencilOpSeparate;
    Entry<& ::glTexImage2D> texImage2D = ::glTexImage2D;
    Entry<& ::glTexParameteri> texParameteri = ::glTexParameteri;
    Entry<& ::glTexSubImage2D> texSubImage2D = ::glTexSubImage2D;
    Entry<& ::glUniform1f> uniform1f = ::glUniform1f;
    Entry<& ::glUniform1i> uniform1i = ::glUniform1i;
    Entry<& ::glUniform2fv> uniform2fv = ::glUniform2fv;
    Entry<& ::glUniform4fv> uniform4fv = ::glUniform4fv;
    Entry<& ::glUseProgram> useProgram = ::glUseProgram;
    Entry<& ::glVertexAttribPointer> vertexAttribPointer = ::glVertexAttribPointer;
    Entry<& ::glViewport> viewport = ::glViewport;
};

namespace detail {
// The active table. It starts at the real one and changes only through setGLFunctions, which
// stores the real table in place of null, so this pointer is never null.
extern const GLFunctions* activeGLFunctions;
}

// The table every call of the layer goes through.
inline const GLFunctions& gl() {
    // The pointer is dereferenced anew on each call. A caller that keeps the returned reference in
    // a local, as applyDifferences does, goes on using that table until it calls gl() again.
    return *detail::activeGLFunctions;
}

// Makes `table` the active one (null restores the real entry points) and returns the one it
// replaces. The table must outlive its time as the active one. Main thread only.
const GLFunctions* setGLFunctions(const GLFunctions* table);

// The table of the real entry points.
const GLFunctions& realGLFunctions();

}  // namespace tavix
