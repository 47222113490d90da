// GLBatch::flushCommands: the command table of the batched buffer and the walk over it.
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/render/webgl/BatchObject.h"
#include "runtime/render/webgl/GLBatch.h"
#include "runtime/render/webgl/GLBatchDataCommands.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

// The command that picks a context record by id. When no record is current, flushCommands runs a
// buffer only if this is its first word.
constexpr uint32_t kSelectContext = 4001;

// The NUL-terminated text from word `startWord`; false when no terminator lies before `endWord`.
bool readText(const ScriptBufferReader& buffer, size_t startWord, size_t endWord, std::string& out) {
    // Reads one byte at a time through the bounded reader, so a text running to the buffer's end
    // fails instead of reading beyond it. The bound is in bytes (word count times 4).
    const size_t start = startWord * 4;
    const size_t end = endWord * 4;
    std::string bytes;
    for (size_t at = start; at < end; ++at) {
        char c = 0;
        buffer.read(at, &c, 1);
        if (c == 0) {
            out = std::move(bytes);
            return true;
        }
        bytes.push_back(c);
    }
    return false;
}

// One command being run: its argument words, read through the bounded reader.
struct Command {
    const ScriptBufferReader& buffer;
    size_t first;  // word index of the first argument
    GLBatch& batch;
    // A Command is only built while a WebGL context is selected, so handlers can use `gl` without
    // a null check.
    WebGLContext& gl;

    uint32_t u(size_t i) const { return buffer.at<uint32_t>(first + i); }
    int32_t i(size_t i) const { return buffer.at<int32_t>(first + i); }
    float f(size_t i) const { return buffer.at<float>(first + i); }
    // Only the low byte counts: 0x100 reads as false.
    bool b(size_t i) const { return (u(i) & 0xFF) != 0; }
    // `count` floats from argument i on, copied out of the script's bytes.
    void floats(size_t i, float* out, size_t count) const {
        for (size_t k = 0; k < count; ++k) {
            out[k] = f(i + k);
        }
    }
    // The batch object of argument i holding an object of `kind`; null (with the message) when it
    // is lost. With `allowNull` a 0 id is a deliberate null.
    template <class T>
    bool object(size_t index, int kind, T*& out, bool allowNull = false) const {
        // Cleared first, so a caller that goes on after a false result still sees null.
        out = nullptr;
        const int id = i(index);
        // Only bind and attach-point commands pass allowNull; everywhere else id 0 is looked up
        // like any other id.
        if (allowNull && id == 0) {
            return true;
        }
        BatchObject* batchObject = batch.batchObject(id);
        if (!batchObject) {
            logMessage(LogError, "glbatch: batch object is lost");
            return false;
        }
        // A live id of the wrong kind, or one whose batch object holds no WebGL object yet, is
        // refused here.
        if (batchObject->kind() != kind || !batchObject->object()) {
            logMessage(LogError, "glbatch: webgl object is lost");
            return false;
        }
        out = static_cast<T*>(batchObject->object());
        return true;
    }
};

using Handler = void (*)(const Command&);

// arguments counts the words after the id; 0 marks an unknown id, and -2 marks two fixed words
// followed by a text.
struct CommandRow {
    int arguments;  // fixed argument words
    Handler run;
};

// The object's id is argument 0.
template <class T, int Kind, void (WebGLContext::*Op)(T*)>
void withObject(const Command& c) {
    T* object = nullptr;
    if (c.object(0, Kind, object)) {
        (c.gl.*Op)(object);
    }
}

// Argument 0 is the target and argument 1 the id, where 0 binds null.
template <class T, int Kind, void (WebGLContext::*Op)(GLenum, T*)>
void bindObject(const Command& c) {
    T* object = nullptr;
    if (c.object(1, Kind, object, true)) {
        (c.gl.*Op)(c.u(0), object);
    }
}

// Deletes skip quietly when the id is not live.
template <class T, int Kind, void (WebGLContext::*Op)(T*)>
void deleteObject(const Command& c) {
    // A dead id returns without a message. A live id of the wrong kind still logs through
    // object().
    if (!c.batch.batchObject(c.i(0))) {
        return;
    }
    withObject<T, Kind, Op>(c);
}

template <class T, int Kind, T* (*Create)()>
void createObject(const Command& c) {
    // Fills a batch object the script already holds (from nativeCreateBatchObj) with a new WebGL
    // object of `Kind`.
    BatchObject* target = c.batch.batchObject(c.i(0));
    if (!target) {
        logMessage(LogError, "glbatch: batch object is lost");
        return;
    }
    // Create takes no context, so this context is made current first.
    c.gl.makeCurrent();
    target->adopt(Kind, Create());
}

void createShader(const Command& c) {
    BatchObject* target = c.batch.batchObject(c.i(0));
    if (!target) {
        logMessage(LogError, "glbatch: batch object is lost");
        return;
    }
    c.gl.makeCurrent();
    // Argument 1 is the shader type given to WebGLShader::create.
    target->adopt(BatchObject::Shader, WebGLShader::create(c.u(1)));
}

void shaderPair(const Command& c, void (WebGLContext::*op)(WebGLProgram*, WebGLShader*)) {
    WebGLProgram* program = nullptr;
    WebGLShader* shader = nullptr;
    // The program is checked first; if it is lost, the shader id is not examined.
    if (c.object(0, BatchObject::Program, program) && c.object(1, BatchObject::Shader, shader)) {
        (c.gl.*op)(program, shader);
    }
}

// The script writes a uniform location as its code minus one (-1 for null).
UniformLocation batchLocation(const Command& c, size_t index) {
    // A written 4 becomes code 5. A written -1 is 0xFFFFFFFF, and adding 1u wraps it to code 0.
    return UniformLocation::fromCode(c.u(index) + 1u);
}

// Indexed by the vector size 1-4; entry 0 is never used.
constexpr const char* kFloatVectorCalls[] = {"", "uniform1fv", "uniform2fv", "uniform3fv", "uniform4fv"};
constexpr const char* kIntVectorCalls[] = {"", "uniform1iv", "uniform2iv", "uniform3iv", "uniform4iv"};

// 4 values give uniformMatrix2fv and 9 give uniformMatrix3fv; any other count is named
// uniformMatrix4fv.
constexpr const char* matrixCall(size_t values) {
    return values == 4 ? "uniformMatrix2fv" : values == 9 ? "uniformMatrix3fv" : "uniformMatrix4fv";
}

template <size_t N, void (*GLCall)(GLint, GLsizei, const GLfloat*)>
void uniformFloats(const Command& c) {
    // Values are arguments 1..N. uniformTarget checks the location under the call's name before
    // the raw GL call sets a single element.
    float values[N];
    c.floats(1, values, N);
    const UniformLocation location = batchLocation(c, 0);
    c.gl.makeCurrent();
    if (c.gl.uniformTarget(kFloatVectorCalls[N], location)) {
        GLCall(location.value, 1, values);
    }
}

template <size_t N, void (*GLCall)(GLint, GLsizei, GLboolean, const GLfloat*)>
void uniformMatrix(const Command& c) {
    // Argument 1 is transpose and the matrix starts at argument 2, so the rows take N + 2 words:
    // 6, 11 and 18.
    float values[N];
    c.floats(2, values, N);
    const UniformLocation location = batchLocation(c, 0);
    c.gl.makeCurrent();
    if (c.gl.uniformTarget(matrixCall(N), location)) {
        GLCall(location.value, 1, c.b(1), values);
    }
}

template <size_t N, void (*GLCall)(GLint, GLsizei, const GLint*)>
void uniformInts(const Command& c) {
    GLint values[N];
    for (size_t k = 0; k < N; ++k) {
        values[k] = c.i(1 + k);
    }
    const UniformLocation location = batchLocation(c, 0);
    c.gl.makeCurrent();
    if (c.gl.uniformTarget(kIntVectorCalls[N], location)) {
        GLCall(location.value, 1, values);
    }
}

template <size_t N, void (*GLCall)(GLuint, const GLfloat*)>
void vertexAttrib(const Command& c) {
    // Sized for the largest case; only the first N entries are filled and read.
    float values[4];
    c.floats(1, values, N);
    c.gl.makeCurrent();
    GLCall(c.u(0), values);
}

// Plain functions give each GL entry point an address that can be a template argument, whatever
// form the GL header gives it.
void glUniform1fvCall(GLint l, GLsizei n, const GLfloat* v) {
    glUniform1fv(l, n, v);
}
void glUniform2fvCall(GLint l, GLsizei n, const GLfloat* v) {
    glUniform2fv(l, n, v);
}
void glUniform3fvCall(GLint l, GLsizei n, const GLfloat* v) {
    glUniform3fv(l, n, v);
}
void glUniform4fvCall(GLint l, GLsizei n, const GLfloat* v) {
    glUniform4fv(l, n, v);
}
void glUniform1ivCall(GLint l, GLsizei n, const GLint* v) {
    glUniform1iv(l, n, v);
}
void glUniform2ivCall(GLint l, GLsizei n, const GLint* v) {
    glUniform2iv(l, n, v);
}
void glUniform3ivCall(GLint l, GLsizei n, const GLint* v) {
    glUniform3iv(l, n, v);
}
void glUniform4ivCall(GLint l, GLsizei n, const GLint* v) {
    glUniform4iv(l, n, v);
}
void glUniformMatrix2Call(GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
    glUniformMatrix2fv(l, n, t, v);
}
void glUniformMatrix3Call(GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
    glUniformMatrix3fv(l, n, t, v);
}
void glUniformMatrix4Call(GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
    glUniformMatrix4fv(l, n, t, v);
}
void glVertexAttrib1Call(GLuint i, const GLfloat* v) {
    glVertexAttrib1fv(i, v);
}
void glVertexAttrib2Call(GLuint i, const GLfloat* v) {
    glVertexAttrib2fv(i, v);
}
void glVertexAttrib3Call(GLuint i, const GLfloat* v) {
    glVertexAttrib3fv(i, v);
}
void glVertexAttrib4Call(GLuint i, const GLfloat* v) {
    glVertexAttrib4fv(i, v);
}

using B = BatchObject;
using C = WebGLContext;

// Commands 1-98 by id (row 0 unused); a row without a handler is an unknown id.
const CommandRow kWebGLCommands[99] = {
    {0, nullptr},
    {1, [](const Command& c) { c.gl.activeTexture(c.u(0)); }},
    {2, [](const Command& c) { shaderPair(c, &C::attachShader); }},
    {2, bindObject<WebGLBuffer, B::Buffer, &C::bindBuffer>},
    {2, bindObject<WebGLFramebuffer, B::Framebuffer, &C::bindFramebuffer>},
    {2, bindObject<WebGLRenderbuffer, B::Renderbuffer, &C::bindRenderbuffer>},
    {2, bindObject<WebGLTexture, B::Texture, &C::bindTexture>},
    {4, [](const Command& c) { c.gl.blendColor(c.f(0), c.f(1), c.f(2), c.f(3)); }},
    {1, [](const Command& c) { c.gl.blendEquation(c.u(0)); }},
    {2, [](const Command& c) { c.gl.blendEquationSeparate(c.u(0), c.u(1)); }},
    {2, [](const Command& c) { c.gl.blendFunc(c.u(0), c.u(1)); }},
    {4, [](const Command& c) { c.gl.blendFuncSeparate(c.u(0), c.u(1), c.u(2), c.u(3)); }},
    {1, [](const Command& c) { c.gl.clear(c.u(0)); }},
    {4, [](const Command& c) { c.gl.clearColor(c.f(0), c.f(1), c.f(2), c.f(3)); }},
    {1, [](const Command& c) { c.gl.clearDepth(c.f(0)); }},
    {1, [](const Command& c) { c.gl.clearStencil(c.i(0)); }},
    {4, [](const Command& c) { c.gl.colorMask(c.u(0) != 0, c.u(1) != 0, c.u(2) != 0, c.u(3) != 0); }},
    {1, withObject<WebGLShader, B::Shader, &C::compileShader>},
    {8,
     [](const Command& c) {
         // GL order: target, level, internal format, x, y, width, height, border.
         c.gl.copyTexImage2D(c.u(0), c.i(1), c.u(2), c.i(3), c.i(4), c.i(5), c.i(6), c.i(7));
     }},
    {8,
     [](const Command& c) {
         // GL order: target, level, x offset, y offset, x, y, width, height.
         c.gl.copyTexSubImage2D(c.u(0), c.i(1), c.i(2), c.i(3), c.i(4), c.i(5), c.i(6), c.i(7));
     }},
    {1, [](const Command& c) { c.gl.cullFace(c.u(0)); }},
    {1, deleteObject<WebGLBuffer, B::Buffer, &C::deleteBuffer>},
    {1, deleteObject<WebGLFramebuffer, B::Framebuffer, &C::deleteFramebuffer>},
    {1, deleteObject<WebGLProgram, B::Program, &C::deleteProgram>},
    {1, deleteObject<WebGLRenderbuffer, B::Renderbuffer, &C::deleteRenderbuffer>},
    {1, deleteObject<WebGLShader, B::Shader, &C::deleteShader>},
    {1, deleteObject<WebGLTexture, B::Texture, &C::deleteTexture>},
    {1, [](const Command& c) { c.gl.depthFunc(c.u(0)); }},
    {1, [](const Command& c) { c.gl.depthMask(c.b(0)); }},
    {2, [](const Command& c) { c.gl.depthRange(c.f(0), c.f(1)); }},
    {2, [](const Command& c) { shaderPair(c, &C::detachShader); }},
    {1, [](const Command& c) { c.gl.disable(c.u(0)); }},
    {1, [](const Command& c) { c.gl.disableVertexAttribArray(c.u(0)); }},
    {3, [](const Command& c) { c.gl.drawArrays(c.u(0), c.i(1), c.i(2)); }},
    {4, [](const Command& c) { c.gl.drawElements(c.u(0), c.i(1), c.u(2), c.u(3)); }},
    {1, [](const Command& c) { c.gl.enable(c.u(0)); }},
    {1, [](const Command& c) { c.gl.enableVertexAttribArray(c.u(0)); }},
    {0, nullptr},
    {0, nullptr},
    {4,
     [](const Command& c) {
         // Argument 3 may be 0 to detach the renderbuffer from the attachment.
         WebGLRenderbuffer* renderbuffer = nullptr;
         if (c.object(3, B::Renderbuffer, renderbuffer, true)) {
             c.gl.framebufferRenderbuffer(c.u(0), c.u(1), c.u(2), renderbuffer);
         }
     }},
    {5,
     [](const Command& c) {
         // Argument 3 may be 0 to detach; argument 4 is the mip level.
         WebGLTexture* texture = nullptr;
         if (c.object(3, B::Texture, texture, true)) {
             c.gl.framebufferTexture2D(c.u(0), c.u(1), c.u(2), texture, c.i(4));
         }
     }},
    {1, [](const Command& c) { c.gl.frontFace(c.u(0)); }},
    {1, [](const Command& c) { c.gl.generateMipmap(c.u(0)); }},
    {2, [](const Command& c) { c.gl.hint(c.u(0), c.u(1)); }},
    {1, [](const Command& c) { c.gl.lineWidth(c.f(0)); }},
    {1, withObject<WebGLProgram, B::Program, &C::linkProgram>},
    {2, [](const Command& c) { c.gl.pixelStorei(c.u(0), c.i(1)); }},
    {2, [](const Command& c) { c.gl.polygonOffset(c.f(0), c.f(1)); }},
    {4, [](const Command& c) { c.gl.renderbufferStorage(c.u(0), c.u(1), c.i(2), c.i(3)); }},
    {2, [](const Command& c) { c.gl.sampleCoverage(c.f(0), c.b(1)); }},
    {4, [](const Command& c) { c.gl.scissor(c.i(0), c.i(1), c.i(2), c.i(3)); }},
    {3, [](const Command& c) { c.gl.stencilFunc(c.u(0), c.i(1), c.u(2)); }},
    {4, [](const Command& c) { c.gl.stencilFuncSeparate(c.u(0), c.u(1), c.i(2), c.u(3)); }},
    {1, [](const Command& c) { c.gl.stencilMask(c.u(0)); }},
    {2, [](const Command& c) { c.gl.stencilMaskSeparate(c.u(0), c.u(1)); }},
    {3, [](const Command& c) { c.gl.stencilOp(c.u(0), c.u(1), c.u(2)); }},
    {4, [](const Command& c) { c.gl.stencilOpSeparate(c.u(0), c.u(1), c.u(2), c.u(3)); }},
    {3, [](const Command& c) { c.gl.texParameterf(c.u(0), c.u(1), c.f(2)); }},
    {3, [](const Command& c) { c.gl.texParameteri(c.u(0), c.u(1), c.i(2)); }},
    {2, [](const Command& c) { c.gl.uniform1f(batchLocation(c, 0), c.f(1)); }},
    {2, uniformFloats<1, glUniform1fvCall>},
    {2, [](const Command& c) { c.gl.uniform1i(batchLocation(c, 0), c.i(1)); }},
    {2, uniformInts<1, glUniform1ivCall>},
    {3, [](const Command& c) { c.gl.uniform2f(batchLocation(c, 0), c.f(1), c.f(2)); }},
    {3, uniformFloats<2, glUniform2fvCall>},
    {3, [](const Command& c) { c.gl.uniform2i(batchLocation(c, 0), c.i(1), c.i(2)); }},
    {3, uniformInts<2, glUniform2ivCall>},
    {4, [](const Command& c) { c.gl.uniform3f(batchLocation(c, 0), c.f(1), c.f(2), c.f(3)); }},
    {4, uniformFloats<3, glUniform3fvCall>},
    {4, [](const Command& c) { c.gl.uniform3i(batchLocation(c, 0), c.i(1), c.i(2), c.i(3)); }},
    {4, uniformInts<3, glUniform3ivCall>},
    {5, [](const Command& c) { c.gl.uniform4f(batchLocation(c, 0), c.f(1), c.f(2), c.f(3), c.f(4)); }},
    {5, uniformFloats<4, glUniform4fvCall>},
    {5, [](const Command& c) { c.gl.uniform4i(batchLocation(c, 0), c.i(1), c.i(2), c.i(3), c.i(4)); }},
    {5, uniformInts<4, glUniform4ivCall>},
    {6, uniformMatrix<4, glUniformMatrix2Call>},
    {11, uniformMatrix<9, glUniformMatrix3Call>},
    {18, uniformMatrix<16, glUniformMatrix4Call>},
    {1,
     [](const Command& c) {
         // A dead id is logged and binds nothing.
         BatchObject* object = c.batch.batchObject(c.i(0));
         if (!object) {
             logMessage(LogError, "glbatch: batch object is lost");
             return;
         }
         // A live batch object of another kind, or a program object not yet created, binds null.
         c.gl.useProgram(object->kind() == B::Program ? static_cast<WebGLProgram*>(object->object())
                                                      : nullptr);
     }},
    {1, withObject<WebGLProgram, B::Program, &C::validateProgram>},
    {2, [](const Command& c) { c.gl.vertexAttrib1f(c.u(0), c.f(1)); }},
    {2, vertexAttrib<1, glVertexAttrib1Call>},
    {3, [](const Command& c) { c.gl.vertexAttrib2f(c.u(0), c.f(1), c.f(2)); }},
    {3, vertexAttrib<2, glVertexAttrib2Call>},
    {4, [](const Command& c) { c.gl.vertexAttrib3f(c.u(0), c.f(1), c.f(2), c.f(3)); }},
    {4, vertexAttrib<3, glVertexAttrib3Call>},
    {5, [](const Command& c) { c.gl.vertexAttrib4f(c.u(0), c.f(1), c.f(2), c.f(3), c.f(4)); }},
    {5, vertexAttrib<4, glVertexAttrib4Call>},
    {6, [](const Command& c) { c.gl.vertexAttribPointer(c.u(0), c.i(1), c.u(2), c.b(3), c.i(4), c.u(5)); }},
    {4, [](const Command& c) { c.gl.viewport(c.i(0), c.i(1), c.i(2), c.i(3)); }},
    {1, createObject<WebGLBuffer, B::Buffer, &WebGLBuffer::create>},
    {1, createObject<WebGLFramebuffer, B::Framebuffer, &WebGLFramebuffer::create>},
    {1, createObject<WebGLProgram, B::Program, &WebGLProgram::create>},
    {1, createObject<WebGLRenderbuffer, B::Renderbuffer, &WebGLRenderbuffer::create>},
    {2, createShader},
    {1, createObject<WebGLTexture, B::Texture, &WebGLTexture::create>},
    // Images come by their native id in the registry of the running context.
    {6,
     [](const Command& c) {
         // Argument 5 is the image's native id; find's result goes to texImage2DImage as is.
         c.gl.texImage2DImage(c.u(0), c.i(1), c.u(2), c.u(3), c.u(4), ImageSystem::find(c.u(5)));
     }},
    {7,
     [](const Command& c) {
         // Argument 6 is the image's native id.
         c.gl.texSubImage2DImage(c.u(0), c.i(1), c.i(2), c.i(3), c.u(4), c.u(5), ImageSystem::find(c.u(6)));
     }},
    {-2, nullptr},  // bindAttribLocation: bid, index, text; run by the walk
};

// Argument words of the 2D commands 3001-3044 (-1: unknown id; -2: ends with a text, given the
// fixed words before it; 3027 is sized by its first word; fill 3015 and clip 3035 take their fill
// rule; rotate 3001 takes its angle in double, two words; 3043 and 3044 put the current path aside
// and bring it back). The canvas 2D library runs them.
constexpr uint32_t kLast2DCommand = 3044;
// Indexed by id - 3000, so entry 0 (3000) is unused. For example, 3001 takes 2 words, 3027 is -3,
// and 3022, 3024, 3025, 3038 and 3039 end with text.
constexpr int k2DArguments[kLast2DCommand - 3000 + 1] = {
    -1, 2,  2,  2,  6,  6, 0, 0, -1, 3, 4, 0, 0, 2, 2, 1,  -1, 0,  6, 4, 6, -1, -2,
    -1, -2, -2, -1, -3, 1, 1, 1, 1,  1, 3, 4, 1, 4, 4, -2, -2, -1, 1, 1, 0, 0,
};
// Fixed words before the text of each -2 command: 3 for 3038 and 3039, none for the others.
constexpr int k2DTextPrefix[kLast2DCommand - 3000 + 1] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0};

}  // namespace

void GLBatch::flushCommands(const ScriptBufferReader& buffer, int64_t words) {
    // Zero or a negative count runs nothing.
    if (words < 1) {
        return;
    }
    // The count comes from script: never walk past the buffer's own bytes.
    const size_t end = std::min<uint64_t>(static_cast<uint64_t>(words), buffer.count<uint32_t>());
    if (end < static_cast<uint64_t>(words)) {
        logMessage(LogError, "glbatch: %lld words given, the buffer holds %zu", static_cast<long long>(words),
                   end);
    }
    // With no record current, a buffer that does not open with a select runs nothing.
    if (!m_currentRecord && buffer.at<uint32_t>(0) != kSelectContext) {
        logMessage(LogError, "glbatch: gl context is lost");
        return;
    }
    // The walk's own view of the selected context. Only a select command in this buffer sets them,
    // and each select replaces both.
    WebGLContext* webgl = nullptr;
    CanvasContext* canvas2d = nullptr;
    // Holds a reference for the whole walk, so this batch outlives any command that releases other
    // references to it.
    ObjectRef<GLBatch> keepAlive(this);
    size_t at = 0;
    while (at < end) {
        const uint32_t id = buffer.at<uint32_t>(at);
        const size_t first = at + 1;
        // Whether the command's argument words lie inside the buffer.
        auto fits = [&](size_t arguments) {
            // first never exceeds end because at < end, so the subtraction cannot underflow. With
            // end 10 and at 9, no words are left and any positive count fails.
            if (arguments > end - first) {
                logMessage(LogError, "glbatch: command %u runs past the end of the buffer", id);
                return false;
            }
            return true;
        };
        // Rows with 0 arguments are unknown ids and fall through to the final log.
        if (id >= 1 && id <= 98 && kWebGLCommands[id].arguments != 0) {
            const CommandRow& row = kWebGLCommands[id];
            // Text rows take two fixed words (program id and index) before the text.
            size_t length = row.arguments > 0 ? static_cast<size_t>(row.arguments) : 2;
            if (!fits(length)) {
                return;
            }
            std::string name;
            if (row.arguments < 0) {
                if (!readText(buffer, first + 2, end, name)) {
                    logMessage(LogError, "glbatch: unterminated text in command %u", id);
                    return;
                }
                // The text and its terminator take size + 1 bytes, rounded up to words: "ab" adds
                // 1 word, "abcd" adds 2.
                length += (name.size() >> 2) + 1;
            }
            // Without a WebGL context the command is logged and skipped, but its length still
            // advances the walk.
            if (!webgl) {
                logMessage(LogError, "glbatch: no webgl context for command %u", id);
            } else {
                const Command command{buffer, first, *this, *webgl};
                if (row.run) {
                    row.run(command);
                } else {
                    WebGLProgram* program = nullptr;
                    if (command.object(0, BatchObject::Program, program)) {
                        // The text-carrying row has no handler, so bindAttribLocation is run here
                        // with the name read above.
                        webgl->bindAttribLocation(program, command.u(1), name);
                    }
                }
            }
            at = first + length;
            continue;
        }
        if (id >= 3001 && id <= kLast2DCommand && k2DArguments[id - 3000] != -1) {
            const int kind = k2DArguments[id - 3000];
            size_t length = 0;
            if (kind >= 0) {
                length = static_cast<size_t>(kind);
            } else if (kind == -3) {
                if (!fits(1)) {
                    return;
                }
                length = static_cast<size_t>(buffer.at<uint32_t>(first)) + 1;
            }
            std::string text;
            if (kind == -2) {
                const size_t prefix = static_cast<size_t>(k2DTextPrefix[id - 3000]);
                // At least one word must follow the prefix for the text. For 3038 with "abc",
                // length is 3 + 0 + 1 = 4.
                if (!fits(prefix + 1) || !readText(buffer, first + prefix, end, text)) {
                    logMessage(LogError, "glbatch: unterminated text in command %u", id);
                    return;
                }
                length = prefix + (text.size() >> 2) + 1;
            }
            // Covers the fixed counts and the self-sized -3 case, whose word can claim more words
            // than remain.
            if (!fits(length)) {
                return;
            }
            if (!canvas2d) {
                logMessage(LogError, "glbatch: no 2d context for command %u", id);
            } else if (const auto run = batch2dHooks().run) {
                run(canvas2d, Batch2dCommand{id, buffer, first, length, text});
            }
            at = first + length;
            continue;
        }
        if (id >= kFirstDataCommand && id <= kLastDataCommand) {
            // runDataCommand makes its own bound checks; 0 means it did not fit, and the walk
            // stops.
            const size_t length = runDataCommand(id, buffer, first, end, webgl);
            if (length == 0) {
                return;
            }
            at = first + length;
            continue;
        }
        if (id >= 4001 && id <= 4005) {
            // Argument words of 4001-4005: select takes a record id, 4002 three words, 4003 none,
            // and 4004 and 4005 one size each.
            static constexpr size_t kContextArguments[] = {1, 3, 0, 1, 1};
            const size_t length = kContextArguments[id - 4001];
            if (!fits(length)) {
                return;
            }
            if (id == kSelectContext) {
                // An id with no record clears the current record and both contexts, so the
                // commands that follow log that no context is selected.
                BatchContextRecord* record = contextRecord(buffer.at<int32_t>(first));
                if (!record) {
                    logMessage(LogError, "glbatch: gl context is lost");
                }
                m_currentRecord = record;
                webgl = record ? record->webgl() : nullptr;
                canvas2d = record ? record->canvas2d() : nullptr;
            } else if (!webgl) {
                logMessage(LogError, "glbatch: no webgl context for command %u", id);
            } else if (id == 4003) {
                webgl->drawToDrawingBuffer();
            } else if (id == 4004) {
                webgl->setCanvasWidth(buffer.at<int32_t>(first));
            } else if (id == 4005) {
                webgl->setCanvasHeight(buffer.at<int32_t>(first));
            }
            at = first + length;
            continue;
        }
        // An unknown id ends the walk, since its length, and so the next command's position,
        // cannot be known.
        logMessage(LogDebug, "glbatch unknown command: %u", id);
        return;
    }
}

}  // namespace tavix
