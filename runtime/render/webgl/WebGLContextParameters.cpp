// The object queries as the page sees them: each name answers with WebGL's type for it, and a
// name the query does not know answers null with INVALID_ENUM instead of a number engines would
// take for a status.
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLShader.h"

namespace tavix {

namespace {

// Sorts a parameter name by how the page sees it: Boolean values become true or false, Number
// values pass through as integers, and Unknown names are refused before any GL query.
enum class Answer { Boolean, Number, Unknown };

// Only these three names are known for shaders. Any other, such as GL_INFO_LOG_LENGTH, is Unknown
// and never reaches getShaderiv.
Answer shaderAnswer(GLenum pname) {
    switch (pname) {
        case GL_COMPILE_STATUS:
        case GL_DELETE_STATUS:
            return Answer::Boolean;
        case GL_SHADER_TYPE:
            return Answer::Number;
        default:
            return Answer::Unknown;
    }
}

// GL_DELETE_STATUS is Boolean here as it is for shaders. The six names listed are the only ones
// this query passes on to GL.
Answer programAnswer(GLenum pname) {
    switch (pname) {
        case GL_LINK_STATUS:
        case GL_VALIDATE_STATUS:
        case GL_DELETE_STATUS:
            return Answer::Boolean;
        case GL_ATTACHED_SHADERS:
        case GL_ACTIVE_ATTRIBUTES:
        case GL_ACTIVE_UNIFORMS:
            return Answer::Number;
        default:
            return Answer::Unknown;
    }
}

// Any nonzero value counts as true. A compile status of 1 becomes true and 0 becomes false, while
// number answers keep the integer unchanged.
Variant typed(Answer answer, GLint value) {
    return answer == Answer::Boolean ? Variant::fromBool(value != GL_FALSE) : Variant::fromNumber(value);
}

}  // namespace

// A context that is not ready, or a null shader, gives null without reporting an error. A name is
// only reported as unknown when both exist.
Variant WebGLContext::shaderParameter(WebGLShader* shader, GLenum pname) {
    if (!ready() || !shader) {
        return Variant::null();
    }
    const Answer answer = shaderAnswer(pname);
    if (answer == Answer::Unknown) {
        reportError("getShaderParameter", GL_INVALID_ENUM, "invalid parameter name");
        return Variant::null();
    }
    // Starts at 0, so if GL leaves the value untouched the answer is false or 0.
    GLint value = 0;
    GLState::getShaderiv(shader->name(), pname, &value);
    return typed(answer, value);
}

Variant WebGLContext::programParameter(WebGLProgram* program, GLenum pname) {
    if (!ready() || !program) {
        return Variant::null();
    }
    const Answer answer = programAnswer(pname);
    if (answer == Answer::Unknown) {
        reportError("getProgramParameter", GL_INVALID_ENUM, "invalid parameter name");
        return Variant::null();
    }
    GLint value = 0;
    GLState::getProgramiv(program->name(), pname, &value);
    return typed(answer, value);
}

// Answers with the source the shader object keeps, not with a GL query.
Variant WebGLContext::shaderSourceOf(WebGLShader* shader) {
    return ready() && shader ? Variant::fromStdString(shader->source()) : Variant::null();
}

// Target, then name, then binding are checked in that order. An invalid target with no buffer
// bound therefore reports INVALID_ENUM, not INVALID_OPERATION.
Variant WebGLContext::bufferParameter(GLenum target, GLenum pname) {
    if (!ready()) {
        return Variant::null();
    }
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) {
        reportError("getBufferParameter", GL_INVALID_ENUM, "invalid target");
        return Variant::null();
    }
    if (pname != GL_BUFFER_SIZE && pname != GL_BUFFER_USAGE) {
        reportError("getBufferParameter", GL_INVALID_ENUM, "invalid parameter name");
        return Variant::null();
    }
    // GL_ARRAY_BUFFER checks its own binding, and the element target checks the element binding.
    if (!(target == GL_ARRAY_BUFFER ? m_arrayBufferBinding : m_elementArrayBufferBinding)) {
        reportError("getBufferParameter", GL_INVALID_OPERATION, "no buffer bound");
        return Variant::null();
    }
    return Variant::fromNumber(getBufferParameter(target, pname));
}

Variant WebGLContext::renderbufferParameter(GLenum target, GLenum pname) {
    if (!ready()) {
        return Variant::null();
    }
    if (target != GL_RENDERBUFFER) {
        reportError("getRenderbufferParameter", GL_INVALID_ENUM, "invalid target");
        return Variant::null();
    }
    // The binding is checked before the name, so an unknown name with nothing bound reports
    // INVALID_OPERATION.
    if (!m_renderbufferBinding) {
        reportError("getRenderbufferParameter", GL_INVALID_OPERATION, "no renderbuffer bound");
        return Variant::null();
    }
    const GLint value = getRenderbufferParameter(target, pname);
    // A value of -1 from the lookup marks a name it does not know.
    if (value == -1) {
        reportError("getRenderbufferParameter", GL_INVALID_ENUM, "invalid parameter name");
        return Variant::null();
    }
    return Variant::fromNumber(value);
}

// No binding is checked here, unlike the buffer and renderbuffer queries.
Variant WebGLContext::texParameter(GLenum target, GLenum pname) {
    if (!ready()) {
        return Variant::null();
    }
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) {
        reportError("getTexParameter", GL_INVALID_ENUM, "invalid target");
        return Variant::null();
    }
    const GLint value = getTexParameter(target, pname);
    if (value == -1) {
        reportError("getTexParameter", GL_INVALID_ENUM, "invalid parameter name");
        return Variant::null();
    }
    return Variant::fromNumber(value);
}

}  // namespace tavix
