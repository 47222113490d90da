// getParameter and the other getters and tests.
#include <cstdio>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLExtension.h"
#include "runtime/render/webgl/WebGLExtensionRegistry.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

// How getParameter answers a name.
enum class ParameterKind {
    // Boolean rows are read with glGetBooleanv, and any nonzero GLboolean becomes true.
    Boolean,
    // SignedInt and UnsignedInt rows are both read through GLState::getIntegerv; they differ only
    // in how the GLint is turned into a number.
    SignedInt,
    UnsignedInt,
    Float,
    // IntArray and FloatArray rows are read into a four-slot local buffer, so a row of these kinds
    // must have a count of at most 4.
    IntArray,
    FloatArray,
};

struct ParameterRow {
    GLenum name;
    ParameterKind kind;
    // Used only by the array kinds, as the number of elements copied from the four-slot buffer
    // into the result; scalar rows carry 1.
    int count;  // array length
};

// Scanned only for names the switch in getParameter does not return from. So rows such as
// GL_SCISSOR_TEST, GL_STENCIL_REF, the stencil masks and GL_GENERATE_MIPMAP_HINT are never
// reached. GL_DEPTH_BITS and GL_STENCIL_BITS are reached whenever the drawing buffer does not hide
// them.
constexpr ParameterRow kParameters[] = {
    {GL_CULL_FACE, ParameterKind::Boolean, 1},
    {GL_DEPTH_WRITEMASK, ParameterKind::Boolean, 1},
    {GL_DITHER, ParameterKind::Boolean, 1},
    {GL_BLEND, ParameterKind::Boolean, 1},
    {GL_SCISSOR_TEST, ParameterKind::Boolean, 1},
    {GL_POLYGON_OFFSET_FILL, ParameterKind::Boolean, 1},
    {GL_SAMPLE_COVERAGE_INVERT, ParameterKind::Boolean, 1},
    {GL_STENCIL_CLEAR_VALUE, ParameterKind::SignedInt, 1},
    {GL_STENCIL_REF, ParameterKind::SignedInt, 1},
    {GL_STENCIL_BACK_REF, ParameterKind::SignedInt, 1},
    {GL_UNPACK_ALIGNMENT, ParameterKind::SignedInt, 1},
    {GL_PACK_ALIGNMENT, ParameterKind::SignedInt, 1},
    {GL_SUBPIXEL_BITS, ParameterKind::SignedInt, 1},
    {GL_RED_BITS, ParameterKind::SignedInt, 1},
    {GL_GREEN_BITS, ParameterKind::SignedInt, 1},
    {GL_BLUE_BITS, ParameterKind::SignedInt, 1},
    {GL_ALPHA_BITS, ParameterKind::SignedInt, 1},
    {GL_DEPTH_BITS, ParameterKind::SignedInt, 1},
    {GL_STENCIL_BITS, ParameterKind::SignedInt, 1},
    {GL_SAMPLE_BUFFERS, ParameterKind::SignedInt, 1},
    {GL_SAMPLES, ParameterKind::SignedInt, 1},
    {GL_MAX_RENDERBUFFER_SIZE, ParameterKind::SignedInt, 1},
    {GL_MAX_CUBE_MAP_TEXTURE_SIZE, ParameterKind::SignedInt, 1},
    {GL_MAX_VERTEX_ATTRIBS, ParameterKind::SignedInt, 1},
    {GL_MAX_TEXTURE_IMAGE_UNITS, ParameterKind::SignedInt, 1},
    {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, ParameterKind::SignedInt, 1},
    {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, ParameterKind::SignedInt, 1},
    {GL_MAX_VERTEX_UNIFORM_VECTORS, ParameterKind::SignedInt, 1},
    {GL_MAX_VARYING_VECTORS, ParameterKind::SignedInt, 1},
    {GL_MAX_FRAGMENT_UNIFORM_VECTORS, ParameterKind::SignedInt, 1},
    {GL_CULL_FACE_MODE, ParameterKind::UnsignedInt, 1},
    {GL_FRONT_FACE, ParameterKind::UnsignedInt, 1},
    {GL_DEPTH_FUNC, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_FUNC, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_VALUE_MASK, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_FAIL, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_PASS_DEPTH_FAIL, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_PASS_DEPTH_PASS, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_WRITEMASK, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_BACK_FUNC, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_BACK_FAIL, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_BACK_PASS_DEPTH_FAIL, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_BACK_PASS_DEPTH_PASS, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_BACK_VALUE_MASK, ParameterKind::UnsignedInt, 1},
    {GL_STENCIL_BACK_WRITEMASK, ParameterKind::UnsignedInt, 1},
    {GL_BLEND_EQUATION_RGB, ParameterKind::UnsignedInt, 1},
    {GL_BLEND_EQUATION_ALPHA, ParameterKind::UnsignedInt, 1},
    {GL_BLEND_SRC_RGB, ParameterKind::UnsignedInt, 1},
    {GL_BLEND_DST_RGB, ParameterKind::UnsignedInt, 1},
    {GL_BLEND_SRC_ALPHA, ParameterKind::UnsignedInt, 1},
    {GL_BLEND_DST_ALPHA, ParameterKind::UnsignedInt, 1},
    {GL_GENERATE_MIPMAP_HINT, ParameterKind::UnsignedInt, 1},
    {GL_ACTIVE_TEXTURE, ParameterKind::UnsignedInt, 1},
    {GL_IMPLEMENTATION_COLOR_READ_TYPE, ParameterKind::UnsignedInt, 1},
    {GL_IMPLEMENTATION_COLOR_READ_FORMAT, ParameterKind::UnsignedInt, 1},
    {GL_LINE_WIDTH, ParameterKind::Float, 1},
    {GL_DEPTH_CLEAR_VALUE, ParameterKind::Float, 1},
    {GL_POLYGON_OFFSET_UNITS, ParameterKind::Float, 1},
    {GL_POLYGON_OFFSET_FACTOR, ParameterKind::Float, 1},
    {GL_SAMPLE_COVERAGE_VALUE, ParameterKind::Float, 1},
    {GL_MAX_VIEWPORT_DIMS, ParameterKind::IntArray, 2},
    {GL_DEPTH_RANGE, ParameterKind::FloatArray, 2},
    {GL_ALIASED_POINT_SIZE_RANGE, ParameterKind::FloatArray, 2},
    {GL_ALIASED_LINE_WIDTH_RANGE, ParameterKind::FloatArray, 2},
    {GL_COLOR_CLEAR_VALUE, ParameterKind::FloatArray, 4},
    {GL_BLEND_COLOR, ParameterKind::FloatArray, 4},
};

// A null string from GLState::getString becomes empty, so the version answers still build, e.g.
// "WebGL 1.0 ()".
std::string glText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(GLState::getString(name));
    return text ? text : "";
}

// Reports count GLints as an Int32 array of count * sizeof(GLint) bytes, e.g. 2 values give 8
// bytes; the const_cast only matches fromBuffer's non-const parameter.
Variant intArray(const GLint* values, int count) {
    return Variant::fromBuffer(VariantInt32Array, const_cast<GLint*>(values), count * sizeof(GLint));
}

}  // namespace

// Answers in two stages: the switch handles names whose answer comes from the context's own
// members, the GLState mirror, fixed text or special rules, and every other name breaks out to a
// linear scan of kParameters that queries GL by the row's kind. When the context is not ready, it
// returns a default Variant before touching GL at all.
Variant WebGLContext::getParameter(GLenum pname) {
    if (!ready()) {
        return {};
    }
    // Only the stencil cases and the texture-binding cases read this mirror.
    const GLState* state = GLState::current();
    switch (pname) {
        // The WebGL-only unpack settings, the maximum texture size and the mipmap hint are
        // answered from context members, without a GL query.
        case kUnpackFlipYWebGL:
            return Variant::fromBool(m_flipY);
        case kUnpackPremultiplyAlphaWebGL:
            return Variant::fromBool(m_premultiplyAlpha);
        case GL_MAX_TEXTURE_SIZE:
            return Variant::fromNumber(m_maxTextureSize);
        case kUnpackColorspaceConversionWebGL:
            return Variant::fromNumber(m_colorspaceConversion);
        case GL_GENERATE_MIPMAP_HINT:
            return Variant::fromNumber(m_mipmapHint);
        // As set: GL clamps references to the stencil bits and masks them, which a drawing buffer
        // without stencil has none of.
        case GL_STENCIL_REF:
            return Variant::fromNumber(state->stencilRefFront);
        case GL_STENCIL_BACK_REF:
            return Variant::fromNumber(state->stencilRefBack);
        case GL_STENCIL_VALUE_MASK:
            return Variant::fromNumber(state->stencilValueMaskFront);
        case GL_STENCIL_BACK_VALUE_MASK:
            return Variant::fromNumber(state->stencilValueMaskBack);
        case GL_STENCIL_WRITEMASK:
            return Variant::fromNumber(state->stencilWriteMaskFront);
        case GL_STENCIL_BACK_WRITEMASK:
            return Variant::fromNumber(state->stencilWriteMaskBack);
        // In canvas units, as set: the GL boxes of the screen are in its pixels.
        case GL_VIEWPORT:
            // Both boxes come back as four ints taken from the members, which hold the values as
            // the caller set them.
            return intArray(m_viewportBox.data(), 4);
        case GL_SCISSOR_BOX:
            return intArray(m_scissorBox.data(), 4);
        // As the game set it: GL's may keep alpha off (see applyColorMask).
        case GL_COLOR_WRITEMASK: {
            // Copies the four mask entries into bytes so that the answer is a 4-byte Uint8Array.
            const auto& mask = m_colorMask;
            uint8_t bytes[4] = {mask[0], mask[1], mask[2], mask[3]};
            return Variant::fromBuffer(VariantUint8Array, bytes, 4);
        }
        // These three tests are answered from members, as isEnabled answers them, so both getters
        // agree.
        case GL_DEPTH_TEST:
            return Variant::fromBool(m_depthTest);
        case GL_STENCIL_TEST:
            return Variant::fromBool(m_stencilTest);
        case GL_SCISSOR_TEST:
            return Variant::fromBool(m_scissorTest);
        case GL_DEPTH_BITS:
        case GL_STENCIL_BITS:
            // A hidden depth or stencil buffer reports 0 bits. Otherwise the break sends the name
            // on to its kParameters row, which asks GL.
            if (drawingBufferHides(pname == GL_DEPTH_BITS ? WebGLDepth : WebGLStencil)) {
                return Variant::fromNumber(0);
            }
            break;
        case GL_COMPRESSED_TEXTURE_FORMATS: {
            GLint count = 0;
            // Asks for the count first. A negative count is clamped to 0, and with no formats the
            // second query is skipped and a zero-length Uint32Array is returned.
            glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
            std::vector<GLint> formats(static_cast<size_t>(std::max(count, 0)));
            if (!formats.empty()) {
                glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
            }
            return Variant::fromBuffer(VariantUint32Array, formats.data(), formats.size() * sizeof(GLint));
        }
        // A browser's texts, with the driver's versions in brackets: engines read the WebGL and
        // GLSL versions from their starts, and the driver's names are not the page's business.
        case GL_VENDOR:
            // Vendor and renderer are fixed texts, so nothing from the driver reaches the page
            // through these names.
            return Variant::fromCString("WebKit");
        case GL_RENDERER:
            return Variant::fromCString("WebKit WebGL");
        case GL_VERSION:
            // The driver's text is appended inside the brackets, so a driver version "X" gives
            // "WebGL 1.0 (X)".
            return Variant::fromStdString("WebGL 1.0 (" + glText(GL_VERSION) + ")");
        case GL_SHADING_LANGUAGE_VERSION:
            return Variant::fromStdString("WebGL GLSL ES 1.0 (" + glText(GL_SHADING_LANGUAGE_VERSION) + ")");
        case GL_ARRAY_BUFFER_BINDING:
            return Variant::fromObject(m_arrayBufferBinding.get());
        case GL_ELEMENT_ARRAY_BUFFER_BINDING:
            return Variant::fromObject(m_elementArrayBufferBinding.get());
        case GL_CURRENT_PROGRAM:
            return Variant::fromObject(m_currentProgram.get());
        case GL_FRAMEBUFFER_BINDING:
            return Variant::fromObject(m_framebufferBinding.get());
        case GL_RENDERBUFFER_BINDING:
            return Variant::fromObject(m_renderbufferBinding.get());
        case GL_TEXTURE_BINDING_2D:
        case GL_TEXTURE_BINDING_CUBE_MAP: {
            // The active unit comes from the mirror. A unit past the mirror's unit list answers
            // null instead of indexing out of range.
            const auto unit = static_cast<size_t>(state->activeUnit);
            if (unit >= state->units.size()) {
                return Variant::null();
            }
            const TextureUnitState& u = state->units[unit];
            return Variant::fromObject(pname == GL_TEXTURE_BINDING_2D ? u.object2D.get()
                                                                      : u.objectCubeMap.get());
        }
        default:
            break;
    }
    // Reached only for names the switch broke on; the first row whose name matches decides the
    // kind.
    for (const ParameterRow& row : kParameters) {
        if (row.name != pname) {
            continue;
        }
        switch (row.kind) {
            case ParameterKind::Boolean: {
                GLboolean value = GL_FALSE;
                glGetBooleanv(pname, &value);
                return Variant::fromBool(value != GL_FALSE);
            }
            case ParameterKind::SignedInt: {
                GLint value = 0;
                GLState::getIntegerv(pname, &value);
                return Variant::fromNumber(value);
            }
            case ParameterKind::UnsignedInt: {
                GLint value = 0;
                GLState::getIntegerv(pname, &value);
                // Reinterprets the GLint as unsigned, so a mask of all ones comes back as
                // 4294967295 instead of -1.
                return Variant::fromNumber(static_cast<GLuint>(value));
            }
            case ParameterKind::Float: {
                GLfloat value = 0;
                glGetFloatv(pname, &value);
                return Variant::fromNumber(value);
            }
            case ParameterKind::IntArray: {
                // The buffer has four slots for the largest row, though the only IntArray row,
                // GL_MAX_VIEWPORT_DIMS, uses 2.
                GLint values[4] = {};
                GLState::getIntegerv(pname, values);
                return intArray(values, row.count);
            }
            case ParameterKind::FloatArray: {
                GLfloat values[4] = {};
                glGetFloatv(pname, values);
                // The byte length follows the row's count, e.g. GL_BLEND_COLOR gives 4 floats in
                // 16 bytes and GL_DEPTH_RANGE gives 8 bytes.
                return Variant::fromBuffer(VariantFloat32Array, values, row.count * sizeof(GLfloat));
            }
        }
    }
    // Only names found in neither the switch nor the table get here.
    reportError("getParameter", GL_INVALID_ENUM, "unknown parameter name");
    return Variant::null();
}

bool WebGLContext::getActiveAttrib(WebGLProgram* program, GLuint index, ActiveVariable& out) {
    // The output is reset first, so a caller sees an empty variable on every false return,
    // including not ready or a null program.
    out = {};
    return ready() && program && GLState::getActiveAttrib(program->name(), index, out);
}

bool WebGLContext::getActiveUniform(WebGLProgram* program, GLuint index, ActiveVariable& out) {
    out = {};
    return ready() && program && GLState::getActiveUniform(program->name(), index, out);
}

GLint WebGLContext::getAttribLocation(WebGLProgram* program, const std::string& name) {
    // Gives -1 when not ready or when the program is null; that is the same value GL gives for a
    // name with no location.
    return ready() && program ? GLState::getAttribLocation(program->name(), name.c_str()) : -1;
}

GLint WebGLContext::getUniformLocationRaw(WebGLProgram* program, const std::string& name) {
    return ready() && program ? GLState::getUniformLocation(program->name(), name.c_str()) : -1;
}

uint32_t WebGLContext::uniformLocationCode(WebGLProgram* program, const std::string& name) {
    // A null program yields -1 here, so program->locationCode is called only with a real,
    // non-negative location.
    const GLint location = getUniformLocationRaw(program, name);
    return location < 0 ? 0 : program->locationCode(location);
}

Variant WebGLContext::getUniformLocation(WebGLProgram* program, const std::string& name) {
    // A code of 0 means no location and becomes null, so locationCode must never produce 0 for a
    // real location or that location would read as missing.
    const uint32_t code = uniformLocationCode(program, name);
    return code == 0 ? Variant::null() : Variant::fromNumber(code);
}

bool WebGLContext::uniformTarget(const char* operation, UniformLocation location) {
    // A -1 location makes the call a silent no-op with no error. A link of 0 skips the program
    // check; any other link must match the current program's link(), or INVALID_OPERATION is
    // reported.
    if (location.value == -1) {
        return false;
    }
    if (location.link != 0 && (!m_currentProgram || m_currentProgram->link() != location.link)) {
        reportError(operation, GL_INVALID_OPERATION, "location is not from the current program");
        return false;
    }
    return true;
}

GLint WebGLContext::getProgramParameter(WebGLProgram* program, GLenum pname) {
    // Stays -1 when the context is not ready or the program is null; getShaderParameter below
    // follows the same rule.
    GLint value = -1;
    if (ready() && program) {
        GLState::getProgramiv(program->name(), pname, &value);
    }
    return value;
}

GLint WebGLContext::getShaderParameter(WebGLShader* shader, GLenum pname) {
    GLint value = -1;
    if (ready() && shader) {
        GLState::getShaderiv(shader->name(), pname, &value);
    }
    return value;
}

std::string WebGLContext::getProgramInfoLog(WebGLProgram* program) {
    // An empty string stands for both "not ready" and "null object"; the shader log getter below
    // does the same.
    return ready() && program ? GLState::getProgramInfoLog(program->name()) : std::string();
}

std::string WebGLContext::getShaderInfoLog(WebGLShader* shader) {
    return ready() && shader ? GLState::getShaderInfoLog(shader->name()) : std::string();
}

GLint WebGLContext::getBufferParameter(GLenum target, GLenum pname) {
    // Returns 0 without asking GL when the context is not ready.
    GLint value = 0;
    if (ready()) {
        glGetBufferParameteriv(target, pname, &value);
    }
    return value;
}

GLint WebGLContext::getRenderbufferParameter(GLenum target, GLenum pname) {
    // Any name outside this list returns -1 at once, with no error and no GL call. A listed name
    // returns 0 when the context is not ready.
    switch (pname) {
        case GL_RENDERBUFFER_WIDTH:
        case GL_RENDERBUFFER_HEIGHT:
        case GL_RENDERBUFFER_INTERNAL_FORMAT:
        case GL_RENDERBUFFER_RED_SIZE:
        case GL_RENDERBUFFER_GREEN_SIZE:
        case GL_RENDERBUFFER_BLUE_SIZE:
        case GL_RENDERBUFFER_ALPHA_SIZE:
        case GL_RENDERBUFFER_DEPTH_SIZE:
        case GL_RENDERBUFFER_STENCIL_SIZE:
            break;
        default:
            return -1;
    }
    GLint value = 0;
    if (ready()) {
        glGetRenderbufferParameteriv(target, pname, &value);
    }
    return value;
}

Variant WebGLContext::getFramebufferAttachmentParameter(GLenum target, GLenum attachment, GLenum pname) {
    if (!ready()) {
        return Variant::null();
    }
    const char* operation = "getFramebufferAttachmentParameter";
    // Checks run in order: target, then a bound framebuffer, then the attachment point. Each
    // failure reports its own error and returns null, so with no framebuffer bound every query is
    // INVALID_OPERATION.
    if (target != GL_FRAMEBUFFER) {
        reportError(operation, GL_INVALID_ENUM, "invalid target");
        return Variant::null();
    }
    if (!m_framebufferBinding) {
        reportError(operation, GL_INVALID_OPERATION, "no framebuffer bound");
        return Variant::null();
    }
    const WebGLFramebuffer::Attachment* point = m_framebufferBinding->attachment(attachment);
    if (!point) {
        reportError(operation, GL_INVALID_ENUM, "invalid attachment");
        return Variant::null();
    }
    // Whether something is attached depends only on the object pointer; the texture flag then
    // tells textures from renderbuffers.
    const bool attached = point->object.get() != nullptr;
    switch (pname) {
        case GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE:
            return Variant::fromNumber(!attached ? GL_NONE : point->texture ? GL_TEXTURE : GL_RENDERBUFFER);
        case GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME:
            if (attached) {
                return Variant::fromObject(point->object.get());
            }
            break;
        case GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL:
            // Level and cube face apply only to texture attachments. For a renderbuffer, or for
            // the object name with nothing attached, the case breaks to the INVALID_ENUM report
            // below.
            if (point->texture) {
                return Variant::fromNumber(point->level);
            }
            break;
        case GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE:
            if (point->texture) {
                // A 2D texture reports 0, while a cube-map attachment reports its face's target
                // enum.
                return Variant::fromNumber(point->textureTarget == GL_TEXTURE_2D ? 0 : point->textureTarget);
            }
            break;
        default:
            break;
    }
    reportError(operation, GL_INVALID_ENUM, "invalid parameter for this attachment");
    return Variant::null();
}

GLint WebGLContext::getTexParameter(GLenum target, GLenum pname) {
    // Only the two filters and two wraps are answered; other names get -1 without an error. When
    // the context is not ready, the answer is 0.
    if (pname != GL_TEXTURE_MAG_FILTER && pname != GL_TEXTURE_MIN_FILTER && pname != GL_TEXTURE_WRAP_S &&
        pname != GL_TEXTURE_WRAP_T) {
        return -1;
    }
    GLint value = 0;
    if (ready()) {
        glGetTexParameteriv(target, pname, &value);
    }
    return value;
}

bool WebGLContext::getShaderPrecisionFormat(GLenum shaderType, GLenum precisionType, GLint& rangeMin,
                                            GLint& rangeMax, GLint& precision) {
    // precision is zeroed at once, but rangeMin and rangeMax are written only on the success path.
    GLint range[2] = {0, 0};
    precision = 0;
    if (!ready()) {
        return false;
    }
    // The range test relies on the six precision enums running consecutively from GL_LOW_FLOAT to
    // GL_HIGH_INT, as GL defines them.
    const bool knownPrecision = precisionType >= GL_LOW_FLOAT && precisionType <= GL_HIGH_INT;
    if ((shaderType != GL_VERTEX_SHADER && shaderType != GL_FRAGMENT_SHADER) || !knownPrecision) {
        reportError("getShaderPrecisionFormat", GL_INVALID_ENUM, "unknown shader or precision type");
        return false;
    }
    glGetShaderPrecisionFormat(shaderType, precisionType, range, &precision);
    rangeMin = range[0];
    rangeMax = range[1];
    return true;
}

double WebGLContext::getVertexAttribOffset(GLuint index, GLenum pname) {
    // Stays null, and so reports 0, when the context is not ready or the index fails
    // vertexIndexValid. Otherwise GL's pointer, which holds the buffer offset, is converted to a
    // double.
    void* pointer = nullptr;
    if (ready() && vertexIndexValid("getVertexAttribOffset", index)) {
        glGetVertexAttribPointerv(index, pname, &pointer);
    }
    return static_cast<double>(reinterpret_cast<uintptr_t>(pointer));
}

GLenum WebGLContext::getError() {
    // Errors the context reported are handed out first, one per call and oldest first. GL's own
    // error is asked for only once that queue is empty.
    if (!m_errors.empty()) {
        const GLenum first = m_errors.front();
        m_errors.erase(m_errors.begin());
        return first;
    }
    return ready() ? GLState::getError() : GL_NO_ERROR;
}

bool WebGLContext::isEnabled(GLenum cap) {
    if (!ready()) {
        return false;
    }
    // Depth, stencil and scissor tests come from the members getParameter also uses; every other
    // cap is asked of GL.
    if (cap == GL_DEPTH_TEST || cap == GL_STENCIL_TEST) {
        return cap == GL_DEPTH_TEST ? m_depthTest : m_stencilTest;
    }
    if (cap == GL_SCISSOR_TEST) {
        return m_scissorTest;
    }
    return glIsEnabled(cap) == GL_TRUE;
}

bool WebGLContext::isBuffer(WebGLBuffer* buffer) {
    // Each is* test is false for a null object or a context that is not ready; otherwise it is
    // GL's answer for the object's name.
    return ready() && buffer && glIsBuffer(buffer->name()) == GL_TRUE;
}

bool WebGLContext::isFramebuffer(WebGLFramebuffer* framebuffer) {
    return ready() && framebuffer && glIsFramebuffer(framebuffer->name()) == GL_TRUE;
}

bool WebGLContext::isProgram(WebGLProgram* program) {
    return ready() && program && glIsProgram(program->name()) == GL_TRUE;
}

bool WebGLContext::isRenderbuffer(WebGLRenderbuffer* renderbuffer) {
    return ready() && renderbuffer && glIsRenderbuffer(renderbuffer->name()) == GL_TRUE;
}

bool WebGLContext::isShader(WebGLShader* shader) {
    return ready() && shader && glIsShader(shader->name()) == GL_TRUE;
}

bool WebGLContext::isTexture(WebGLTexture* texture) {
    return ready() && texture && glIsTexture(texture->name()) == GL_TRUE;
}

WebGLExtensionRegistry& WebGLContext::extensionRegistry() {
    // Built once from GL_EXTENSIONS on first use and kept, so later calls reuse the same list.
    if (!m_extensions) {
        m_extensions = std::make_unique<WebGLExtensionRegistry>(
            reinterpret_cast<const char*>(GLState::getString(GL_EXTENSIONS)));
    }
    return *m_extensions;
}

Variant WebGLContext::getExtension(const std::string& name) {
    if (!ready()) {
        return Variant::null();
    }
    // The registry maps the name to an id, and WebGLExtension::create decides from that id; a null
    // result logs a warning and answers null.
    const int id = extensionRegistry().extensionId(name);
    if (WebGLExtension* extension = WebGLExtension::create(this, id)) {
        return Variant::fromObject(extension, true);
    }
    logMessage(LogWarning, "gl.getExtension(%s) not implemented!", name.c_str());
    return Variant::null();
}

std::vector<std::string> WebGLContext::getSupportedExtensions() {
    // Not ready gives an empty list instead of consulting the registry.
    if (!ready()) {
        return {};
    }
    return extensionRegistry().supportedList();
}

}  // namespace tavix
