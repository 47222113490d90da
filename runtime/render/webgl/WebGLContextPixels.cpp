// Texture uploads and read-back. Every byte count of a script array is checked against its byte
// length, rows padded to the recorded pack or unpack alignment included.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "runtime/core/CheckedSize.h"
#include "runtime/core/Log.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/image/TextureUpload.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

// Components of an upload or read-back format; 0 for formats outside the five.
size_t componentsOf(GLenum format) {
    return static_cast<size_t>(textureComponents(format));
}

// The format and type pairs an image can be decoded into, and GL takes for the unsized formats.
bool imageTypeMatchesFormat(GLenum format, GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return true;
        case GL_UNSIGNED_SHORT_5_6_5:
            return format == GL_RGB;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
            return format == GL_RGBA;
        default:
            return false;
    }
}

// Bytes per pixel of a source array; 0 for types outside the three groups.
size_t bytesPerPixel(GLenum type, size_t components) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return components;
        case GL_FLOAT:
            return components * 4;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5:
            return 2;
        default:
            return 0;
    }
}

// Whether an upload in `format` and `type` has alpha to premultiply by.
bool carriesAlpha(GLenum format, GLenum type) {
    return type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 ||
           (type == GL_UNSIGNED_BYTE && (format == GL_RGBA || format == GL_LUMINANCE_ALPHA));
}

// Premultiplies the pixels of an array upload in place, rows of `row` bytes: 8-bit RGBA and
// luminance-alpha, and 16-bit pixels widened to 8 bits a channel and packed back as a browser does.
void premultiplyRows(uint8_t* pixels, size_t width, size_t height, size_t row, GLenum format, GLenum type) {
    for (size_t y = 0; y < height; ++y) {
        uint8_t* line = pixels + y * row;
        if (type == GL_UNSIGNED_BYTE && format == GL_RGBA) {
            premultiplyAlphaTruncated(line, width);
            continue;
        }
        for (size_t x = 0; x < width; ++x) {
            if (type == GL_UNSIGNED_BYTE) {
                uint8_t* p = line + x * 2;
                p[0] = premultipliedTruncated(p[0], p[1]);
            } else {
                uint16_t v = 0;
                std::memcpy(&v, line + x * 2, 2);
                if (type == GL_UNSIGNED_SHORT_5_5_5_1) {
                    // Alpha is all or nothing.
                    v = (v & 1) ? v : 0;
                } else {
                    const unsigned a = (v & 15u) * 17u;
                    unsigned packed = v & 15u;
                    for (int shift = 12; shift >= 4; shift -= 4) {
                        packed |= static_cast<unsigned>(premultipliedTruncated(((v >> shift) & 15u) * 17u, a) >> 4)
                                  << shift;
                    }
                    v = static_cast<uint16_t>(packed);
                }
                std::memcpy(line + x * 2, &v, 2);
            }
        }
    }
}

// A drawing buffer made without alpha reads back opaque, whatever alpha GL kept in it: clears and
// draws write alpha into our RGBA storage, where a browser's buffer has none. Sets the alpha of
// the RGBA pixels read from [x, x + width) x [y, y + height) that lie inside the `bufferWidth` x
// `bufferHeight` buffer (GL leaves those outside undefined) to its largest value.
void fillOpaqueAlpha(uint8_t* pixels, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     int bufferWidth, int bufferHeight, uint64_t alignment) {
    // The drawing buffer is 8-bit RGBA: GL refuses other read formats from it.
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
        return;
    }
    const uint64_t row = (static_cast<uint64_t>(width) * 4 + alignment - 1) / alignment * alignment;
    const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t{x} + width, bufferWidth);
    const int64_t bottom = std::max<int64_t>(y, 0), top = std::min<int64_t>(int64_t{y} + height, bufferHeight);
    for (int64_t line = bottom; line < top; ++line) {
        uint8_t* start = pixels + static_cast<uint64_t>(line - y) * row;
        for (int64_t column = left; column < right; ++column) {
            start[static_cast<uint64_t>(column - x) * 4 + 3] = 255;
        }
    }
}

}  // namespace

WebGLTexture* WebGLContext::boundTextureObject(GLenum target) const {
    GLState* state = GLState::current();
    if (!state || state->activeUnit >= state->units.size()) {
        return nullptr;
    }
    const TextureUnitState& unit = state->units[state->activeUnit];
    const GLenum slot = cubeMapTarget(target);
    CoreObject* bound = slot == GL_TEXTURE_2D         ? unit.object2D.get()
                        : slot == GL_TEXTURE_CUBE_MAP ? unit.objectCubeMap.get()
                                                      : nullptr;
    return dynamic_cast<WebGLTexture*>(bound);
}

void WebGLContext::recordLevelSize(GLenum target, GLint level, std::optional<StorageSize> size) {
    if (WebGLTexture* texture = boundTextureObject(target)) {
        texture->setLevelSize(target, level, size);
    }
}

void WebGLContext::forgetTextureFile(GLenum target, GLint level, bool partial) {
    WebGLTexture* texture = boundTextureObject(target);
    if (!texture || !texture->hasSource()) {
        return;
    }
    CachedTexture* record = texture->cachedTexture();
    if (record->cache) {
        record->cache->forgetFile(record, level, partial);
        // Getting a placeholder's pixels back may have made the cache's GL context current.
        makeCurrent();
    }
}

void WebGLContext::uploadTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                    GLsizei height, GLint border, GLenum format, GLenum type,
                                    const void* pixels) {
    if (!ready() || !checkTexImage("texImage2D", target, level, width, height, border)) {
        return;
    }
    GLState::texImage2D(target, level, static_cast<GLint>(internalFormat), width, height, border, format,
                        type, pixels);
    // The checks above and these formats leave GL nothing to refuse but memory.
    const bool taken = internalFormat == format && componentsOf(format) != 0 && imageTypeMatchesFormat(format, type);
    recordLevelSize(target, level, taken ? std::optional(StorageSize{width, height}) : std::nullopt);
}

namespace {

// The array kind WebGL takes for pixels of `type` (a Float32Array for UNSIGNED_BYTE pixels would
// upload its float bytes as colours); arrays of unknown kind are the runtime's own.
bool arrayFitsType(JSTypedArrayType array, GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return array == kJSTypedArrayTypeUint8Array || array == kJSTypedArrayTypeUint8ClampedArray;
        case GL_FLOAT:
            return array == kJSTypedArrayTypeFloat32Array;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5:
        case kHalfFloatOES:
            return array == kJSTypedArrayTypeUint16Array;
        default:
            return true;
    }
}

}  // namespace

// Shared steps of the typed-array uploads, after the size checks: the array must hold every padded
// row, then the optional premultiply and flip go into a buffer of their own. Returns false when the
// call is dropped; `upload` gets the bytes to send.
template <class Upload>
bool WebGLContext::prepareUpload(const char* operation, GLsizei width, GLsizei height, GLenum format,
                                 GLenum type, ByteView pixels, Upload upload) {
    const size_t components = componentsOf(format);
    const size_t pixelSize = bytesPerPixel(type, components);
    if (components == 0 || pixelSize == 0) {
        reportError(operation, GL_INVALID_VALUE, "format or type invalid");
        return false;
    }
    if (pixels.type != kJSTypedArrayTypeNone && !arrayFitsType(pixels.type, type)) {
        reportError(operation, GL_INVALID_OPERATION, "array of another kind than the type");
        return false;
    }
    const GLint alignment = std::max(1, GLState::current()->unpackAlignment);
    const CheckedSize needed = paddedImageSize(width, height, pixelSize, static_cast<uint64_t>(alignment));
    if (!needed.fitsIn(pixels.byteLength)) {
        reportError(operation, GL_INVALID_OPERATION, "buffer size not big enough");
        return false;
    }
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    // Bounded by the checked size above: the rows lie inside the script's array.
    const size_t row = roundUp(CheckedSize(w) * pixelSize, static_cast<uint64_t>(alignment)).value();
    const auto* source = static_cast<const uint8_t*>(pixels.data);
    std::vector<uint8_t> converted;
    if (m_premultiplyAlpha && h > 0 && carriesAlpha(format, type)) {
        // The last row may lack its padding.
        converted.assign(source, source + (row * (h - 1) + w * pixelSize));
        converted.resize(row * h);
        premultiplyRows(converted.data(), w, h, row, format, type);
        source = converted.data();
    }
    if (m_flipY && h > 1) {
        std::vector<uint8_t> flipped(row * h);
        for (size_t y = 0; y < h; ++y) {
            // Only the pixels: the source's last row may lack its padding.
            std::copy_n(source + (h - 1 - y) * row, w * pixelSize, flipped.data() + y * row);
        }
        converted = std::move(flipped);
        source = converted.data();
    }
    upload(source);
    return true;
}

void WebGLContext::texImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                              GLsizei height, GLint border, GLenum format, GLenum type, ByteView pixels) {
    if (!ready() || !checkTexImage("texImage2D", target, level, width, height, border)) {
        return;
    }
    if (!pixels.data) {
        forgetTextureFile(target, level, false);
        uploadTexImage2D(target, level, internalFormat, width, height, border, format, type, nullptr);
        return;
    }
    prepareUpload("texImage2D", width, height, format, type, pixels, [&](const uint8_t* bytes) {
        forgetTextureFile(target, level, false);
        uploadTexImage2D(target, level, internalFormat, width, height, border, format, type, bytes);
    });
}

void WebGLContext::texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                 GLsizei height, GLenum format, GLenum type, ByteView pixels) {
    if (!ready() || !checkTexSubImage("texSubImage2D", target, level, xoffset, yoffset, width, height)) {
        return;
    }
    if (!pixels.data) {
        reportError("texSubImage2D", GL_INVALID_VALUE, "no image data");
        return;
    }
    prepareUpload("texSubImage2D", width, height, format, type, pixels, [&](const uint8_t* bytes) {
        forgetTextureFile(target, level, true);
        GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, bytes);
    });
}

namespace {

// Pixels of `image` in `format` and `type`, from its file or its encoded bytes; none when it has
// neither or they do not decode.
PixelBlock decodeImage(const Image& image, GLenum format, GLenum type, bool premultiply, bool flipY,
                       int* width, int* height) {
    if (image.source() == Image::SourceFile) {
        return decodeTextureFile(image.path(), width, height, format, type, premultiply, flipY);
    }
    if (image.source() == Image::SourceMemory) {
        return decodeTextureMemory(image.data(), image.dataSize(), width, height, format, type, premultiply, flipY);
    }
    return {};
}

}  // namespace

void WebGLContext::texImage2DImage(GLenum target, GLint level, GLenum internalFormat, GLenum format,
                                   GLenum type, Image* image) {
    if (!ready()) {
        return;
    }
    if (!image || !image->loaded()) {
        // An image without a picture yet is refused and the texture left as it was, as in a
        // browser (games upload again at its load event).
        if (checkTexImage("texImage2D", target, level, 1, 1, 0)) {
            reportError("texImage2D", GL_INVALID_VALUE, "no image");
        }
        return;
    }
    if (!checkTexImage("texImage2D", target, level, image->width(), image->height(), 0) ||
        !checkSourceFormat("texImage2D", internalFormat, format, type)) {
        return;
    }
    // The image cache sizes the level (and may put a placeholder there later).
    recordLevelSize(target, level, std::nullopt);
    ImageCache* cache = imageCache();
    if (cache && cache->boundTexture(target)) {
        // The cache reads GL's error flag, which may hold an error of the game's.
        if (const GLenum error =
                cache->uploadImage(target, level, internalFormat, type, *image, m_premultiplyAlpha, m_flipY);
            error != GL_NO_ERROR) {
            holdError(error);
        }
    } else {
        // Without a tracked texture the pixels still reach whatever GL has bound.
        forgetTextureFile(target, level, false);
        int width = 0;
        int height = 0;
        PixelBlock pixels = decodeImage(*image, format, type, m_premultiplyAlpha, m_flipY, &width, &height);
        if (!pixels) {
            width = image->width();
            height = image->height();
        }
        texImage2DChecked(m_glContext, target, level, static_cast<GLint>(internalFormat), width, height, 0,
                          format, type, pixels.get());
    }
    makeCurrent();
}

void WebGLContext::texSubImage2DImage(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format,
                                      GLenum type, Image* image) {
    if (!ready()) {
        return;
    }
    if (!image || !image->loaded()) {
        reportError("texSubImage2D", GL_INVALID_VALUE, "no image");
        return;
    }
    if (!checkTexSubImage("texSubImage2D", target, level, xoffset, yoffset, image->width(), image->height()) ||
        !checkSourceFormat("texSubImage2D", format, format, type)) {
        return;
    }
    int width = 0;
    int height = 0;
    PixelBlock pixels = decodeImage(*image, format, type, m_premultiplyAlpha, m_flipY, &width, &height);
    if (!pixels) {
        return;
    }
    // Even from a file: that file is not what fills the rest of the texture.
    forgetTextureFile(target, level, true);
    const GLint alignment = GLState::current()->unpackAlignment;
    if (alignment != 1) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels.get());
    if (alignment != 1) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
}

namespace {

// Turns a region of a texture level upside down. A canvas copies into a texture row for row (its
// top row first); UNPACK_FLIP_Y_WEBGL asks for the rows the other way round. The level is read
// back through a framebuffer of its own; a level no framebuffer can take (only RGBA and RGB are
// color-renderable) stays as it is. `format` is the level's format, which the upload must repeat.
void flipTextureRows(GLuint texture, GLenum target, GLint level, GLenum format, GLint x, GLint y,
                     GLsizei width, GLsizei height) {
    const CheckedSize bytes = CheckedSize::fromSigned(width) * CheckedSize::fromSigned(height) * CheckedSize(4);
    if (width < 1 || height < 2 || (format != GL_RGBA && format != GL_RGB) || !bytes.fitsIn(SIZE_MAX)) {
        return;
    }
    std::vector<uint8_t> pixels(bytes.value());
    GLState* state = GLState::current();
    const GLuint previousFramebuffer = state->framebuffer;
    const GLenum bindTarget = cubeMapTarget(target);
    const GLuint previousTexture = GLState::getBoundTexture(state->activeUnit, bindTarget);
    const GLint pack = state->packAlignment, unpack = state->unpackAlignment;
    const GLuint framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
        GLState::readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const size_t row = static_cast<size_t>(width) * 4;
        for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(top * row),
                             pixels.begin() + static_cast<ptrdiff_t>((top + 1) * row),
                             pixels.begin() + static_cast<ptrdiff_t>(bottom * row));
        }
        if (format == GL_RGB) {
            // Rows of 3-byte pixels are not 4-aligned: the upload below reads them packed.
            for (size_t i = 0, count = pixels.size() / 4; i < count; ++i) {
                std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(i * 4), 3, pixels.begin() + static_cast<ptrdiff_t>(i * 3));
            }
            GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        }
        GLState::bindTexture(bindTarget, texture);
        GLState::texSubImage2D(target, level, x, y, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
        GLState::bindTexture(bindTarget, previousTexture);
        GLState::pixelStorei(GL_PACK_ALIGNMENT, pack);
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, previousFramebuffer);
    GLState::deleteFramebuffer(framebuffer);
}

}  // namespace

void WebGLContext::texImage2DCanvas(GLenum target, GLint level, GLenum internalFormat, GLenum format,
                                    GLenum type, CanvasContext* source) {
    if (!ready() || !checkTexImage("texImage2D", target, level, 0, 0, 0) ||
        !checkSourceFormat("texImage2D", internalFormat, format, type)) {
        return;
    }
    forgetTextureFile(target, level, false);
    recordLevelSize(target, level, std::nullopt);
    if (source) {
        if (source->kind() == CanvasContext::Kind2D &&
            uploadCanvasPixels(target, level, internalFormat, false, 0, 0, format, type, source)) {
            return;
        }
        const GLuint name = GLState::getBoundTexture(GLState::current()->activeUnit, cubeMapTarget(target));
        source->copyToTexture(name, target, level, internalFormat);
        makeCurrent();
        if (m_flipY) {
            // A 2D canvas always copies as RGBA; a WebGL canvas copies in the format asked.
            const GLenum copied = source->kind() == CanvasContext::Kind2D ? GL_RGBA : internalFormat;
            flipTextureRows(name, target, level, copied, 0, 0, source->width(), source->height());
        }
        return;
    }
    GLState::texImage2D(target, level, static_cast<GLint>(internalFormat), 1, 1, 0, format, type, nullptr);
}

void WebGLContext::texSubImage2DCanvas(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format,
                                       GLenum type, CanvasContext* source) {
    if (!ready() || !source || !checkTexSubImage("texSubImage2D", target, level, xoffset, yoffset, 0, 0) ||
        !checkSourceFormat("texSubImage2D", format, format, type)) {
        return;
    }
    forgetTextureFile(target, level, true);
    if (source->kind() == CanvasContext::Kind2D &&
        uploadCanvasPixels(target, level, format, true, xoffset, yoffset, format, type, source)) {
        return;
    }
    const GLuint name = GLState::getBoundTexture(GLState::current()->activeUnit, cubeMapTarget(target));
    source->copyToSubTexture(name, target, level, xoffset, yoffset);
    makeCurrent();
    if (m_flipY) {
        flipTextureRows(name, target, level, format, xoffset, yoffset, source->width(), source->height());
    }
}

void WebGLContext::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                              ByteView view) {
    if (!ready()) {
        return;
    }
    drawingBufferUsed(true);
    if (format != GL_ALPHA && format != GL_RGB && format != GL_RGBA) {
        reportError("readPixels", GL_INVALID_ENUM, "invalid format");
        return;
    }
    if (width < 0 || height < 0) {
        reportError("readPixels", GL_INVALID_VALUE, "negative size");
        return;
    }
    const size_t components = componentsOf(format);
    const auto alignment = static_cast<uint64_t>(std::max(1, GLState::current()->packAlignment));
    const bool byteArray =
        view.type == kJSTypedArrayTypeUint8Array || view.type == kJSTypedArrayTypeUint8ClampedArray;
    // What GL writes: rows padded to the pack alignment, the last one unpadded.
    auto fits = [&](size_t pixelSize) {
        return paddedImageSize(width, height, pixelSize, alignment).fitsIn(view.byteLength);
    };
    switch (type) {
        case GL_UNSIGNED_BYTE:
            if (!byteArray) {
                reportError("readPixels", GL_INVALID_OPERATION, "need Uint8Array for type");
                return;
            }
            if (!fits(components)) {
                reportError("readPixels", GL_INVALID_OPERATION, "buffer size not enough");
                return;
            }
            break;
        case GL_FLOAT:
            if (view.type != kJSTypedArrayTypeFloat32Array) {
                reportError("readPixels", GL_INVALID_OPERATION, "need Float32Array for type");
                return;
            }
            if (!fits(components * 4)) {
                reportError("readPixels", GL_INVALID_OPERATION, "buffer size not big enough");
                return;
            }
            break;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5:
            if (view.type != kJSTypedArrayTypeUint16Array) {
                reportError("readPixels", GL_INVALID_OPERATION, "need Uint16Array for type");
                return;
            }
            // A packed pixel is one 16-bit value, whatever the format's channel count.
            if (!fits(2)) {
                reportError("readPixels", GL_INVALID_OPERATION, "buffer size not big enough");
                return;
            }
            break;
        case kHalfFloatOES:
            if (view.type != kJSTypedArrayTypeUint16Array) {
                reportError("readPixels", GL_INVALID_OPERATION, "need Uint16Array for type");
                return;
            }
            if (!fits(components * 2)) {
                reportError("readPixels", GL_INVALID_OPERATION, "buffer size not big enough");
                return;
            }
            break;
        default:
            reportError("readPixels", GL_INVALID_ENUM, "invalid type");
            return;
    }
    GLState::flush();
    if (view.data) {
        const size_t pixelSize = bytesPerPixel(type, components);
        DrawingBufferPart inside{};
        if (pixelSize != 0 && readsScaledScreen(x, y, width, height)) {
            readScaledScreen(x, y, width, height, format, type, pixelSize, static_cast<uint8_t*>(view.data));
        } else if (pixelSize != 0 && pastFramebufferObject(x, y, width, height, inside)) {
            readPastFramebufferObject(x, y, width, format, type, pixelSize, inside, static_cast<uint8_t*>(view.data));
        } else {
            // On the screen the canvas's pixels start where its style places it.
            const std::array<GLint, 4> at = screenRect(x, y, width, height);
            GLState::readPixels(at[0], at[1], width, height, format, type, view.data);
        }
        readOpaque(x, y, width, height, format, type, view.data);
    }
}

void WebGLContext::readOpaque(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                              void* pixels) const {
    if ((m_attributeFlags & WebGLAlpha) != 0 || m_framebufferBinding) {
        return;
    }
    const auto alignment = static_cast<uint64_t>(std::max(1, GLState::current()->packAlignment));
    fillOpaqueAlpha(static_cast<uint8_t*>(pixels), x, y, width, height, format, type, m_width, m_height,
                    alignment);
}

}  // namespace tavix
