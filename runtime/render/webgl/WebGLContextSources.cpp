// Texture uploads of RGBA pictures the CPU holds: ImageData, and 2D canvases whose pixels must change
// on the way (straight alpha asked for, another format or type), converted as a browser converts
// them for texImage2D and texSubImage2D.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/core/CheckedSize.h"
#include "runtime/core/CanvasContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/webgl/WebGLContext.h"

namespace tavix {

namespace {

// Runs `upload` with unpack alignment 1 (the converted rows are packed), then puts the mirror's back.
template <class Upload>
void withPackedRows(Upload upload) {
    const GLint alignment = GLState::current()->unpackAlignment;
    if (alignment != 1) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    upload();
    if (alignment != 1) {
        GLState::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
}

}  // namespace

PixelBlock WebGLContext::convertRgba(const uint8_t* rgba, GLsizei width, GLsizei height, bool premultiplied,
                                    GLenum format, GLenum type) const {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    PixelBlock pixels(static_cast<uint8_t*>(std::malloc(std::max<size_t>(count * 4, 1))));
    if (!pixels) {
        return nullptr;
    }
    std::memcpy(pixels.get(), rgba, count * 4);
    if (premultiplied && !m_premultiplyAlpha) {
        unpremultiplyAlpha(pixels.get(), count);
    } else if (!premultiplied && m_premultiplyAlpha) {
        // Rounded, as a browser premultiplies ImageData (arrays it truncates).
        tavix::premultiplyAlpha(pixels.get(), pixels.get(), width, height, 1);
    }
    if (m_flipY && height > 1) {
        flipRows(pixels.get(), pixels.get(), static_cast<size_t>(width) * 4, static_cast<size_t>(height));
    }
    // A canvas is copied on the GPU in a browser, which rounds into 16-bit texels.
    return packRgbaPixels(std::move(pixels), width, height, format, type, premultiplied);
}

PixelBlock WebGLContext::imageDataPixels(const char* operation, GLsizei width, GLsizei height, ByteView pixels,
                                         GLenum format, GLenum type) {
    if (width == 0 || height == 0) {
        // Nothing to convert; the upload still gives the level its (empty) size.
        return PixelBlock(static_cast<uint8_t*>(std::malloc(1)));
    }
    if (!(CheckedSize::fromSigned(width) * CheckedSize::fromSigned(height) * CheckedSize(4)).fitsIn(pixels.byteLength) ||
        !pixels.data) {
        reportError(operation, GL_INVALID_VALUE, "image data smaller than its size");
        return nullptr;
    }
    PixelBlock converted = convertRgba(static_cast<const uint8_t*>(pixels.data), width, height, false, format, type);
    if (!converted) {
        reportError(operation, GL_OUT_OF_MEMORY, "no memory for the converted pixels");
    }
    return converted;
}

void WebGLContext::texImage2DPixels(GLenum target, GLint level, GLenum internalFormat, GLenum format, GLenum type,
                                    GLsizei width, GLsizei height, ByteView pixels) {
    if (!ready() || !checkTexImage("texImage2D", target, level, width, height, 0) ||
        !checkSourceFormat("texImage2D", internalFormat, format, type)) {
        return;
    }
    PixelBlock converted = imageDataPixels("texImage2D", width, height, pixels, format, type);
    if (!converted) {
        return;
    }
    forgetTextureFile(target, level, false);
    withPackedRows([&] {
        uploadTexImage2D(target, level, internalFormat, width, height, 0, format, type, converted.get());
    });
}

void WebGLContext::texSubImage2DPixels(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format,
                                       GLenum type, GLsizei width, GLsizei height, ByteView pixels) {
    if (!ready() || !checkTexSubImage("texSubImage2D", target, level, xoffset, yoffset, width, height) ||
        !checkSourceFormat("texSubImage2D", format, format, type)) {
        return;
    }
    PixelBlock converted = imageDataPixels("texSubImage2D", width, height, pixels, format, type);
    if (!converted) {
        return;
    }
    forgetTextureFile(target, level, true);
    withPackedRows([&] {
        GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, converted.get());
    });
}

bool WebGLContext::uploadCanvasPixels(GLenum target, GLint level, GLenum internalFormat, bool sub, GLint xoffset,
                                      GLint yoffset, GLenum format, GLenum type, CanvasContext* source) {
    // The GPU copies the canvas as it keeps it: premultiplied RGBA, rows as they are.
    if (m_premultiplyAlpha && format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
        return false;
    }
    std::vector<uint8_t> rgba;
    if (!source->readPremultipliedPicture(rgba)) {
        return false;
    }
    makeCurrent();
    const GLsizei width = source->width();
    const GLsizei height = source->height();
    PixelBlock converted = convertRgba(rgba.data(), width, height, true, format, type);
    if (!converted) {
        return false;
    }
    withPackedRows([&] {
        if (sub) {
            GLState::texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, converted.get());
        } else {
            GLState::texImage2D(target, level, static_cast<GLint>(internalFormat), width, height, 0, format, type,
                                converted.get());
        }
    });
    return true;
}

}  // namespace tavix
