// What getVertexAttrib and getUniform answer a page: each name or uniform type with WebGL's type
// for it (numbers, booleans, the bound buffer, typed arrays), null with an error otherwise.
#include <cstdint>
#include <string>

#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLProgram.h"

namespace tavix {

namespace {

// How getUniform reads a uniform from GL and which Variant it builds from the values. Unknown
// marks a GL type with no row in kUniformRows, and getUniform answers null for it without reading
// GL.
enum class Shape { Float, Int, Boolean, Floats, Ints, Booleans, Unknown };

// One row per GL uniform type: the shape it is read as and how many values of that shape it holds.
// The count sets the byte length of the typed array getUniform returns.
struct UniformRow {
    GLenum type;
    Shape shape;
    int count;
};

// Boolean vectors answer a plain array of booleans in WebGL, which the native values cannot carry:
// they leave as a Uint8Array (a type no uniform answers otherwise), which the script layer turns
// into that array.
constexpr UniformRow kUniformRows[] = {
    {GL_FLOAT, Shape::Float, 1},
    {GL_FLOAT_VEC2, Shape::Floats, 2},
    {GL_FLOAT_VEC3, Shape::Floats, 3},
    {GL_FLOAT_VEC4, Shape::Floats, 4},
    {GL_INT, Shape::Int, 1},
    {GL_INT_VEC2, Shape::Ints, 2},
    {GL_INT_VEC3, Shape::Ints, 3},
    {GL_INT_VEC4, Shape::Ints, 4},
    {GL_BOOL, Shape::Boolean, 1},
    {GL_FLOAT_MAT2, Shape::Floats, 4},
    {GL_FLOAT_MAT3, Shape::Floats, 9},
    {GL_FLOAT_MAT4, Shape::Floats, 16},
    {GL_SAMPLER_2D, Shape::Int, 1},
    {GL_SAMPLER_CUBE, Shape::Int, 1},
    {GL_BOOL_VEC2, Shape::Booleans, 2},
    {GL_BOOL_VEC3, Shape::Booleans, 3},
    {GL_BOOL_VEC4, Shape::Booleans, 4},
};

// Linear search of kUniformRows by GL type. A type with no row comes back as Shape::Unknown with
// count 0, so it never reaches a glGetUniform call.
UniformRow uniformRow(GLenum type) {
    for (const UniformRow& row : kUniformRows) {
        if (row.type == type) {
            return row;
        }
    }
    return {type, Shape::Unknown, 0};
}

// The type of the uniform (or array element) at `location` in `program`, 0 when none is there.
GLenum uniformTypeAt(GLuint program, GLint location) {
    // The location is found by asking GL for the location of each active uniform's name, or of
    // each array element's name, until one matches.
    GLint active = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The buffer is sized to the longest active name GL reports, with at least one byte so data()
    // is writable even when the program has no uniforms.
    std::string name(static_cast<size_t>(longest > 0 ? longest : 1), '\0');
    for (GLint i = 0; i < active; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
        // length is what GL wrote, without the terminator, so base holds exactly the name.
        std::string base(name.data(), static_cast<size_t>(length));
        // GL names an array uniform with a "[0]" suffix, for example "lights[0]" with size 3.
        // Stripping the suffix leaves "lights" to build each element's name from.
        const bool array = base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0;
        if (array) {
            base.resize(base.size() - 3);
        }
        // Every array element has its own location, so "lights[0]", "lights[1]" and "lights[2]"
        // are each looked up and compared. A plain uniform is tried once, under its own name.
        for (GLint element = 0; element < (array ? size : 1); ++element) {
            const std::string text = array ? base + "[" + std::to_string(element) + "]" : base;
            if (glGetUniformLocation(program, text.c_str()) == location) {
                return type;
            }
        }
    }
    // 0 means no active uniform has this location, and getUniform reports INVALID_OPERATION.
    return 0;
}

}  // namespace

// CURRENT_VERTEX_ATTRIB is read from GL. The array settings come from GLState's cached
// vertexAttribs, and the buffer binding comes from m_attribBuffers, which vertexAttribPointer
// fills.
Variant WebGLContext::getVertexAttrib(GLuint index, GLenum pname) {
    if (!ready() || !vertexIndexValid("getVertexAttrib", index)) {
        return Variant::null();
    }
    if (pname == GL_CURRENT_VERTEX_ATTRIB) {
        // Four floats, 16 bytes, are always returned for the current value.
        GLfloat values[4] = {0, 0, 0, 1};
        glGetVertexAttribfv(index, GL_CURRENT_VERTEX_ATTRIB, values);
        return Variant::fromBuffer(VariantFloat32Array, values, sizeof(values));
    }
    // The page's own settings: GL may hold an array disabled while no buffer stands behind it.
    VertexAttribState unset;
    const std::vector<VertexAttribState>& attribs = GLState::current()->vertexAttribs;
    // An index that vertexIndexValid accepts but that lies past the cached vector answers a
    // default-constructed VertexAttribState.
    const VertexAttribState& a = index < attribs.size() ? attribs[index] : unset;
    switch (pname) {
        case GL_VERTEX_ATTRIB_ARRAY_ENABLED:
            return Variant::fromBool(a.enabled);
        case GL_VERTEX_ATTRIB_ARRAY_NORMALIZED:
            return Variant::fromBool(a.normalized);
        case GL_VERTEX_ATTRIB_ARRAY_SIZE:
            return Variant::fromNumber(a.size);
        case GL_VERTEX_ATTRIB_ARRAY_STRIDE:
            return Variant::fromNumber(a.stride);
        case GL_VERTEX_ATTRIB_ARRAY_TYPE:
            return Variant::fromNumber(a.type);
        case GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING: {
            WebGLBuffer* buffer = index < m_attribBuffers.size() ? m_attribBuffers[index].get() : nullptr;
            // A buffer whose name is 0 answers null, the same answer as an index that never got a
            // pointer.
            return Variant::fromObject(buffer && buffer->name() != 0 ? buffer : nullptr);
        }
        default:
            reportError("getVertexAttrib", GL_INVALID_ENUM, "invalid parameter name");
            return Variant::null();
    }
}

Variant WebGLContext::getUniform(WebGLProgram* program, UniformLocation location) {
    // A negative location, such as -1 for a name the program lacks, answers null without recording
    // an error.
    if (!ready() || !program || location.value < 0) {
        return Variant::null();
    }
    GLint linked = GL_FALSE;
    glGetProgramiv(program->name(), GL_LINK_STATUS, &linked);
    // A location with link 0 passes this check for any program. Any other link must equal the
    // program's own.
    if (location.link != 0 && location.link != program->link()) {
        reportError("getUniform", GL_INVALID_OPERATION, "location is not from this program");
        return Variant::null();
    }
    // An unlinked program is never searched; it gets the same error as a missing uniform.
    const GLenum type = linked ? uniformTypeAt(program->name(), location.value) : 0;
    if (type == 0) {
        reportError("getUniform", GL_INVALID_OPERATION, "no such uniform in this program");
        return Variant::null();
    }
    const UniformRow row = uniformRow(type);
    // floats holds the largest float answer, a mat4 of 16 values. ints holds the largest int or
    // bool vector, 4 values.
    GLfloat floats[16] = {};
    GLint ints[4] = {};
    switch (row.shape) {
        case Shape::Float:
            glGetUniformfv(program->name(), location.value, floats);
            return Variant::fromNumber(floats[0]);
        case Shape::Int:
            glGetUniformiv(program->name(), location.value, ints);
            return Variant::fromNumber(ints[0]);
        case Shape::Boolean:
            glGetUniformiv(program->name(), location.value, ints);
            return Variant::fromBool(ints[0] != 0);
        case Shape::Floats:
            glGetUniformfv(program->name(), location.value, floats);
            // The byte length comes from the row: FLOAT_MAT3 gives 9 * 4 = 36 bytes, and
            // FLOAT_VEC2 gives 8.
            return Variant::fromBuffer(VariantFloat32Array, floats, row.count * sizeof(GLfloat));
        case Shape::Ints:
            glGetUniformiv(program->name(), location.value, ints);
            return Variant::fromBuffer(VariantInt32Array, ints, row.count * sizeof(GLint));
        case Shape::Booleans: {
            glGetUniformiv(program->name(), location.value, ints);
            uint8_t bits[4] = {};
            // Each GL int becomes a byte of 0 or 1. For example, a bvec3 read as (1, 0, 5) leaves
            // as the three bytes 1, 0, 1.
            for (int i = 0; i < row.count; ++i) {
                bits[i] = ints[i] != 0 ? 1 : 0;
            }
            return Variant::fromBuffer(VariantUint8Array, bits, static_cast<uint32_t>(row.count));
        }
        case Shape::Unknown:
            break;
    }
    return Variant::null();
}

}  // namespace tavix
