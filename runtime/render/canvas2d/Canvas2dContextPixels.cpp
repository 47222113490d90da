// Canvas2dContext: reading pixels back, data URLs and files, and copies into textures.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/render/image/PixelOps.h"
#include "runtime/render/webgl/WebGLTexture.h"
#include "runtime/services/files/FileRoots.h"

namespace tavix {

// Fails on a null destination, a non-positive size, or a buffer shorter than w*h*4. The product is
// taken in 64 bits, so 65536 x 65536 x 4 cannot wrap to a small number. A rectangle wholly outside
// the canvas still succeeds and leaves all zeros.
bool Canvas2dContext::readPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* dest,
                                 size_t destLength) {
    if (!dest || w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > destLength) {
        return false;
    }
    makeCurrent();
    endFrame(true);
    // The whole destination is zeroed before clipping, so any part of the rectangle beyond the
    // canvas reads as transparent black.
    std::fill(dest, dest + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // Only the part inside the canvas is read; the rest stays transparent black.
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    // The sum is taken in 64 bits so x + w cannot overflow int32. Example: x = -10, w = 30 on a
    // 100-wide canvas gives x0 = 0 and x1 = 20, so 20 columns are read. They land at destination
    // column x0 - x = 10.
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, m_surface.width());
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, m_surface.height());
    if (x1 <= x0 || y1 <= y0) {
        return true;
    }
    const int readWidth = static_cast<int>(x1 - x0);
    const int readHeight = static_cast<int>(y1 - y0);
    std::vector<uint8_t> rows(static_cast<size_t>(readWidth) * static_cast<size_t>(readHeight) * 4);
    GLState::flush();
    // RGBA bytes make every row a multiple of 4 bytes. An alignment of 4 therefore packs the rows
    // tightly, matching rowBytes below.
    GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
    // Canvas row y is framebuffer row y, so the rows arrive top row first.
    GLState::readPixels(static_cast<GLint>(x0), static_cast<GLint>(y0), readWidth, readHeight, GL_RGBA,
                        GL_UNSIGNED_BYTE, rows.data());
    // Straight alpha from the surface's premultiplied pixels, as a browser's getImageData gives.
    unpremultiplyAlpha(rows.data(), rows.size() / 4);
    const size_t rowBytes = static_cast<size_t>(readWidth) * 4;
    // Each read row goes to destination row (y0 - y) + row and column (x0 - x), with the
    // destination stride being the full requested width w, not readWidth.
    for (int row = 0; row < readHeight; ++row) {
        uint8_t* to =
            dest + ((static_cast<size_t>(y0 - y) + static_cast<size_t>(row)) * static_cast<size_t>(w) +
                    static_cast<size_t>(x0 - x)) *
                       4;
        std::copy_n(rows.data() + static_cast<size_t>(row) * rowBytes, rowBytes, to);
    }
    return true;
}

// Reads the whole surface but leaves the alpha premultiplied, unlike readPixels. Returns false
// with no GL context or an empty surface; otherwise rgba is resized to width*height*4 and filled.
bool Canvas2dContext::readPremultipliedPicture(std::vector<uint8_t>& rgba) {
    const int w = m_surface.width();
    const int h = m_surface.height();
    if (!m_surface.glContext() || w <= 0 || h <= 0) {
        return false;
    }
    makeCurrent();
    endFrame(true);
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    GLState::flush();
    GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
    // Canvas row y is framebuffer row y: the rows arrive top row first.
    GLState::readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

// Reads the whole surface through readPixels, so the encoded pixels carry straight alpha. A
// 0-sized surface makes readPixels fail, and the result is then the bare "data:,".
std::string Canvas2dContext::toDataURL(bool jpeg, double quality) {
    const int w = m_surface.width();
    const int h = m_surface.height();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!readPixels(0, 0, w, h, pixels.data(), pixels.size())) {
        return "data:,";
    }
    return jpeg ? encodeJpegDataUrl(pixels.data(), w, h, false, quality) : encodePngDataUrl(pixels.data(), w, h, false, w, h);
}

std::string Canvas2dContext::toTempFilePath(int32_t x, int32_t y, int32_t w, int32_t h, int32_t destWidth,
                                            int32_t destHeight, bool jpeg, float quality) {
    // The limit is at least 1 even if the surface reports a maximum texture size of 0. In that
    // case only a 1 x 1 region passes.
    const int limit = std::max(m_surface.maxTextureSize(), 1);
    if (w <= 0 || h <= 0 || w > limit || h > limit) {
        return {};
    }
    std::string diskPath;
    std::string scriptPath;
    // The temporary file names are made before any pixels are read. Either name-making or reading
    // failing returns an empty string.
    if (!makeTempFilePath(&diskPath, &scriptPath, jpeg ? ".jpg" : ".png")) {
        return {};
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!readPixels(x, y, w, h, pixels.data(), pixels.size())) {
        return {};
    }
    if (!writeImageFile(diskPath, pixels.data(), w, h, false, destWidth, destHeight, 4, quality, jpeg)) {
        std::error_code ignored;
        std::filesystem::remove(diskPath, ignored);  // a partial file is no picture
        return {};
    }
    // Script gets the script-visible path when one was made, otherwise the disk path.
    return scriptPath.empty() ? diskPath : scriptPath;
}

// Gives the texture level fresh storage the size of the surface (texImage2D with no data), then
// copies the whole framebuffer into it. The trailing format parameter is not used. The texture is
// unbound at the end so later GL calls cannot change it by accident.
void Canvas2dContext::copyToTexture(uint32_t texture, uint32_t target, int level, uint32_t) {
    if (!m_surface.glContext()) {
        return;
    }
    makeCurrent();
    endFrame(true);
    // The surface framebuffer is bound: copy its picture into the texture, row 0 to row 0.
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(cubeMapTarget(target), texture);
    GLState::texImage2D(target, level, GL_RGBA, m_surface.width(), m_surface.height(), 0, GL_RGBA,
                        GL_UNSIGNED_BYTE, nullptr);
    GLState::copyTexSubImage2D(target, level, 0, 0, 0, 0, m_surface.width(), m_surface.height());
    GLState::flush();
    GLState::bindTexture(cubeMapTarget(target), 0);
}

// Unlike copyToTexture, this allocates nothing. The level must already have room for the surface's
// width and height at (xOffset, yOffset).
void Canvas2dContext::copyToSubTexture(uint32_t texture, uint32_t target, int level, int xOffset,
                                       int yOffset) {
    if (!m_surface.glContext()) {
        return;
    }
    makeCurrent();
    endFrame(true);
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(cubeMapTarget(target), texture);
    GLState::copyTexSubImage2D(target, level, xOffset, yOffset, 0, 0, m_surface.width(), m_surface.height());
    GLState::flush();
    GLState::bindTexture(cubeMapTarget(target), 0);
}

// Copies the picture and then repeats its outer texels as a one-texel border around it. Example: a
// 4 x 3 surface at offset (10, 10) fills 10..13 by 10..12. Column 9 repeats source column 0 and
// column 14 repeats column 3, and the corners go to (9,9), (14,9), (9,13) and (14,13). The texture
// must have room from xOffset-1 to xOffset+w and from yOffset-1 to yOffset+h.
void Canvas2dContext::copyToSubTextureWithBorder(uint32_t texture, int xOffset, int yOffset) {
    if (!m_surface.glContext()) {
        return;
    }
    makeCurrent();
    endFrame(true);
    const int w = m_surface.width();
    const int h = m_surface.height();
    const int right = w - 1;
    const int top = h - 1;
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, texture);
    // The picture, then each edge and corner from the framebuffer's outer texels.
    const struct {
        int x, y, sourceX, sourceY, width, height;
    } copies[] = {
        {0, 0, 0, 0, w, h},
        {-1, 0, 0, 0, 1, h},     {w, 0, right, 0, 1, h},
        {0, -1, 0, 0, w, 1},     {0, h, 0, top, w, 1},
        {-1, -1, 0, 0, 1, 1},    {w, -1, right, 0, 1, 1},
        {-1, h, 0, top, 1, 1},   {w, h, right, top, 1, 1},
    };
    for (const auto& c : copies) {
        GLState::copyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset + c.x, yOffset + c.y, c.sourceX, c.sourceY, c.width,
                                   c.height);
    }
    GLState::flush();
    GLState::bindTexture(GL_TEXTURE_2D, 0);
}

// The cached snapshot is reused only while it is valid and no frame has begun. Otherwise a new
// linear-filtered, edge-clamped texture is made and filled from the surface, and it replaces the
// cached reference. Each call adds one retain, so every caller owns one reference.
CoreObject* Canvas2dContext::createTexture() {
    if (!m_snapshotValid || !m_snapshot || m_frameBegun) {
        makeCurrent();
        const GLuint name = GLState::genTexture();
        GLState::activeTexture(GL_TEXTURE0);
        GLState::bindTexture(GL_TEXTURE_2D, name);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLState::bindTexture(GL_TEXTURE_2D, 0);
        m_snapshot = ObjectRef<WebGLTexture>::adopt(WebGLTexture::wrap(name));
        copyToTexture(name, GL_TEXTURE_2D, 0, GL_RGBA);
        m_snapshotValid = true;
    }
    m_snapshot->retain();
    return m_snapshot.get();
}

// With a record, the surface adopts the record's texture name first, so the frame ends into that
// texture; the record comes back with one more retain. Without one, the texture the surface
// releases is wrapped in a new WebGLTexture.
WebGLTexture* Canvas2dContext::renderToTexture(WebGLTexture* record) {
    makeCurrent();
    if (record) {
        m_surface.adoptTexture(record->name());
    }
    endFrame(true);
    const GLuint texture = m_surface.releaseTexture();
    if (record) {
        record->retain();
        return record;
    }
    return WebGLTexture::wrap(texture);
}

}  // namespace tavix
