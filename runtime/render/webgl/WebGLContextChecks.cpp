// The argument checks WebGL makes before a call reaches GL: texture targets, levels and sizes
// against the context's limits, vertex attribute pointers, and the ranges a draw reads from its
// buffers. A driver need not survive what these refuse (one aborts on a texture 2^28 wide), and
// out-of-range vertices would be read from memory past a buffer's end.
#include <algorithm>

#include "runtime/core/CheckedSize.h"
#include "runtime/render/webgl/CompressedTextureFormat.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLExtensionRegistry.h"
#include "runtime/render/webgl/WebGLProgram.h"

namespace tavix {

namespace {

// Relies on the six cube face enums running contiguously from POSITIVE_X to NEGATIVE_Z.
bool isCubeFace(GLenum target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// floor(log2(size)): the last mipmap level of a texture `size` wide.
GLint lastLevel(GLint size) {
    // Counts halvings until the size reaches 1: 2048 gives 11, 1000 gives 9, and 1 or less gives
    // 0.
    GLint level = 0;
    while (size > 1) {
        size >>= 1;
        ++level;
    }
    return level;
}

// Bytes per component for the types vertexAttribPointer accepts. 0 means any other type, which
// checkVertexAttribPointer refuses as INVALID_ENUM.
uint64_t attributeTypeSize(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Bytes per index. 0 stands for a type that drawElements refuses.
uint64_t indexTypeSize(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_UNSIGNED_SHORT:
            return 2;
        // GL here takes 32-bit indices without the extension being asked for; they are checked
        // like the others.
        case GL_UNSIGNED_INT:
            return 4;
        default:
            return 0;
    }
}

// The draw modes run from GL_POINTS (0) up to GL_TRIANGLE_FAN. GLenum is unsigned, so no lower
// bound is needed.
bool isDrawMode(GLenum mode) {
    return mode <= GL_TRIANGLE_FAN;
}

}  // namespace

// Every target other than TEXTURE_2D, which means the cube faces here, uses the cube map limit.
GLint WebGLContext::maxTextureSizeFor(GLenum target) const {
    return target == GL_TEXTURE_2D ? m_maxTextureSize : m_maxCubeMapSize;
}

// The order of the checks decides which error a call with several bad arguments reports: target
// first, then level, sign, size, squareness and border.
bool WebGLContext::checkTexImage(const char* operation, GLenum target, GLint level, GLsizei width,
                                 GLsizei height, GLint border) {
    if (target != GL_TEXTURE_2D && !isCubeFace(target)) {
        reportError(operation, GL_INVALID_ENUM, "invalid texture target");
        return false;
    }
    const GLint limit = maxTextureSizeFor(target);
    // The highest level follows from the limit: a limit of 4096 allows levels 0 to 12.
    if (level < 0 || level > lastLevel(limit)) {
        reportError(operation, GL_INVALID_VALUE, "level out of range");
        return false;
    }
    if (width < 0 || height < 0) {
        reportError(operation, GL_INVALID_VALUE, "negative size");
        return false;
    }
    // The allowed size halves with each level. With a limit of 4096 at level 2, 1024 passes and
    // 1025 is refused.
    if (width > (limit >> level) || height > (limit >> level)) {
        reportError(operation, GL_INVALID_VALUE, "size larger than the texture limit");
        return false;
    }
    if (isCubeFace(target) && width != height) {
        reportError(operation, GL_INVALID_VALUE, "cube map face not square");
        return false;
    }
    if (border != 0) {
        reportError(operation, GL_INVALID_VALUE, "border must be 0");
        return false;
    }
    return true;
}

bool WebGLContext::checkTexSubImage(const char* operation, GLenum target, GLint level, GLint xoffset,
                                    GLint yoffset, GLsizei width, GLsizei height) {
    // Called with zero size and border so that only the target and level checks can fail here.
    if (!checkTexImage(operation, target, level, 0, 0, 0)) {
        return false;
    }
    if (xoffset < 0 || yoffset < 0 || width < 0 || height < 0) {
        reportError(operation, GL_INVALID_VALUE, "negative offset or size");
        return false;
    }
    // The sums are taken in 64 bits so a large offset plus width cannot wrap. With a limit of 1024
    // at level 0, xoffset 1000 and width 30 reach 1030 and are refused.
    const int64_t limit = maxTextureSizeFor(target) >> level;
    if (int64_t{xoffset} + width > limit || int64_t{yoffset} + height > limit) {
        reportError(operation, GL_INVALID_VALUE, "rectangle outside the texture limit");
        return false;
    }
    return true;
}

// Checks a texture upload's formats in WebGL's order: internalformat, format, type, then whether
// they match each other.
bool WebGLContext::checkSourceFormat(const char* operation, GLenum internalFormat, GLenum format, GLenum type) {
    if (textureComponents(internalFormat) == 0) {
        // An internalformat of 0 counts as INVALID_ENUM, and any other unknown value counts as
        // INVALID_VALUE.
        reportError(operation, internalFormat == 0 ? GL_INVALID_ENUM : GL_INVALID_VALUE, "invalid internalformat");
        return false;
    }
    if (textureComponents(format) == 0) {
        reportError(operation, GL_INVALID_ENUM, "invalid format");
        return false;
    }
    const bool packed16 = type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 ||
                          type == GL_UNSIGNED_SHORT_5_5_5_1;
    if (type != GL_UNSIGNED_BYTE && !packed16) {
        reportError(operation, GL_INVALID_ENUM, "invalid type");
        return false;
    }
    if (internalFormat != format) {
        reportError(operation, GL_INVALID_OPERATION, "format must be the same as internalformat");
        return false;
    }
    // 5_6_5 needs RGB, while 4_4_4_4 and 5_5_5_1 need RGBA. UNSIGNED_BYTE passes with any format
    // that got this far.
    if (type == GL_UNSIGNED_SHORT_5_6_5 ? format != GL_RGB : packed16 && format != GL_RGBA) {
        reportError(operation, GL_INVALID_OPERATION, "type must be matched with format");
        return false;
    }
    return true;
}

// The data's length is checked here and not left to the driver: one that reads as many bytes as
// the format says from a shorter array reads past its end.
bool WebGLContext::checkCompressedData(const char* operation, GLenum format, GLsizei width, GLsizei height,
                                       const ByteView& data) {
    // The format must have a row in CompressedTextureFormat and an extension the registry offers.
    // Otherwise the call is INVALID_ENUM, as for an unknown format.
    const CompressedTextureFormat* row = CompressedTextureFormat::find(format);
    if (!row || !extensionRegistry().offers(row->extension)) {
        reportError(operation, GL_INVALID_ENUM, "compressed format not offered");
        return false;
    }
    if (!data.data) {
        reportError(operation, GL_INVALID_VALUE, "no data");
        return false;
    }
    const CheckedSize expected = row->imageSize(width, height);
    // The expected size must be computable without overflow and equal the data's length exactly. A
    // length past INT32_MAX is refused because it cannot be passed on as a GLsizei.
    if (!expected.valid() || expected.value() != data.byteLength || data.byteLength > INT32_MAX) {
        reportError(operation, GL_INVALID_VALUE, "data length does not match the format and size");
        return false;
    }
    return true;
}

bool WebGLContext::checkVertexAttribPointer(GLuint index, GLint size, GLenum type, GLsizei stride,
                                            int64_t offset) {
    const char* operation = "vertexAttribPointer";
    if (!vertexIndexValid(operation, index)) {
        return false;
    }
    const uint64_t typeSize = attributeTypeSize(type);
    if (typeSize == 0) {
        reportError(operation, GL_INVALID_ENUM, "invalid type");
        return false;
    }
    // The size is 1 to 4 components and the stride at most 255 bytes. The offset is 64-bit so that
    // a negative value arrives intact and is refused.
    if (size < 1 || size > 4 || stride < 0 || stride > 255 || offset < 0) {
        reportError(operation, GL_INVALID_VALUE, "size, stride or offset out of range");
        return false;
    }
    // For FLOAT the type size is 4, so a stride of 6 or an offset of 2 is refused, while 8 and 4
    // pass.
    if (static_cast<uint64_t>(stride) % typeSize != 0 || static_cast<uint64_t>(offset) % typeSize != 0) {
        reportError(operation, GL_INVALID_OPERATION, "stride or offset not a multiple of the type size");
        return false;
    }
    return true;
}

// Returns the fewest whole vertices held by any enabled array the current program reads, or
// UINT64_MAX when none is enabled. It dereferences m_currentProgram, so callers check the program
// first.
uint64_t WebGLContext::vertexCapacity() const {
    uint64_t capacity = UINT64_MAX;
    const std::vector<VertexAttribState>& attribs = GLState::current()->vertexAttribs;
    for (GLuint location : m_currentProgram->attributeLocations()) {
        if (location >= attribs.size() || !attribs[location].enabled) {
            continue;
        }
        const VertexAttribState& attrib = attribs[location];
        const WebGLBuffer* buffer =
            location < m_attribBuffers.size() ? m_attribBuffers[location].get() : nullptr;
        const uint64_t element = static_cast<uint64_t>(attrib.size) * attributeTypeSize(attrib.type);
        // A stride of 0 means tightly packed, so each vertex steps by one element.
        const uint64_t stride = attrib.stride > 0 ? static_cast<uint64_t>(attrib.stride) : element;
        const auto offset = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(attrib.pointer));
        const uint64_t length = buffer ? buffer->byteLength() : 0;
        // Vertex n is whole when its element ends inside the buffer: offset + n * stride + element.
        const uint64_t whole = length < offset || length - offset < element || stride == 0
                                   ? 0
                                   : (length - offset - element) / stride + 1;
        // For example, a 100-byte buffer with offset 4, element 12 and stride 16 gives (100 - 4 -
        // 12) / 16 + 1 = 6 vertices. The last one ends at 4 + 5*16 + 12 = 96.
        capacity = std::min(capacity, whole);
    }
    return capacity;
}

// vertices is how many vertices the draw reads from the start of each array. 0 runs only the
// program and buffer checks.
bool WebGLContext::checkVertexRange(const char* operation, uint64_t vertices) {
    WebGLProgram* program = m_currentProgram.get();
    if (!program || !program->linkSucceeded()) {
        reportError(operation, GL_INVALID_OPERATION, "no valid shader program in use");
        return false;
    }
    if (!attribBuffersLive(operation)) {
        return false;
    }
    // The vertex count is checked after the program and buffer checks, so vertexCapacity never
    // sees a null program.
    if (vertices > vertexCapacity()) {
        reportError(operation, GL_INVALID_OPERATION, "attempt to access out of range vertices in attribute");
        return false;
    }
    return true;
}

bool WebGLContext::checkDrawArrays(GLenum mode, GLint first, GLsizei count) {
    const char* operation = "drawArrays";
    if (!isDrawMode(mode)) {
        reportError(operation, GL_INVALID_ENUM, "invalid mode");
        return false;
    }
    if (first < 0 || count < 0) {
        reportError(operation, GL_INVALID_VALUE, "negative first or count");
        return false;
    }
    // A count of 0 reads nothing, so a large first still passes. first 10 with count 5 needs 15
    // vertices in every enabled array the program reads.
    return checkVertexRange(operation, count == 0 ? 0 : static_cast<uint64_t>(first) + count);
}

bool WebGLContext::checkDrawElements(GLenum mode, GLsizei count, GLenum type, int64_t offset) {
    const char* operation = "drawElements";
    if (!isDrawMode(mode)) {
        reportError(operation, GL_INVALID_ENUM, "invalid mode");
        return false;
    }
    const uint64_t typeSize = indexTypeSize(type);
    if (typeSize == 0) {
        reportError(operation, GL_INVALID_ENUM, "invalid type");
        return false;
    }
    if (count < 0 || offset < 0) {
        reportError(operation, GL_INVALID_VALUE, "negative count or offset");
        return false;
    }
    // With UNSIGNED_SHORT, an offset of 3 is refused and an offset of 4 passes.
    if (static_cast<uint64_t>(offset) % typeSize != 0) {
        reportError(operation, GL_INVALID_OPERATION, "offset not a multiple of the type size");
        return false;
    }
    // Without a buffer GL would read the offset as an address of indices in this process.
    WebGLBuffer* indices = m_elementArrayBufferBinding.get();
    // Both the WebGL binding and GLState's cached GL binding must be set.
    if (!indices || GLState::current()->elementArrayBuffer == 0) {
        reportError(operation, GL_INVALID_OPERATION, "no ELEMENT_ARRAY_BUFFER bound");
        return false;
    }
    // The index bytes end at offset + count * typeSize, computed with overflow checks. Six shorts
    // at offset 4 end at byte 16, which needs a buffer of at least 16 bytes.
    const CheckedSize end = CheckedSize(static_cast<uint64_t>(offset)) + CheckedSize(count) * typeSize;
    if (!end.fitsIn(indices->byteLength())) {
        reportError(operation, GL_INVALID_OPERATION, "indices out of range of the bound buffer");
        return false;
    }
    // Run with 0 vertices so the program and buffer checks happen before vertexCapacity, which
    // needs a current program.
    if (!checkVertexRange(operation, 0)) {
        return false;
    }
    // Every array the program reads must hold the largest index; a limit of the arrays' smallest
    // vertex count lets one pass over the indices answer for all of them.
    const uint64_t vertices = vertexCapacity();
    // indicesBelow scans the index data the buffer keeps. A count of 0 draws nothing and skips the
    // scan.
    if (count > 0 && !indices->indicesBelow(type, static_cast<uint64_t>(offset), count, vertices)) {
        reportError(operation, GL_INVALID_OPERATION, "attempt to access out of range vertices in attribute");
        return false;
    }
    return true;
}

}  // namespace tavix
