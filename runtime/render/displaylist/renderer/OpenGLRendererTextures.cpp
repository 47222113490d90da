// OpenGLRenderer: textures of bitmap data, and text and graphics rasterised with the 2D context.
#include "runtime/core/Log.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/displaylist/BitmapData.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/TextNode.h"
#include "runtime/render/displaylist/renderer/GLRenderBuffer.h"
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"
#include "runtime/render/displaylist/renderer/TextAtlas.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tavix {

namespace {

// Reduces the scale (in and out) at which `width` x `height` units are rasterised on an axis whose
// picture would pass the 2D context's largest texture: the picture keeps all its content, less
// sharp. False for sizes that are not finite: nothing sensible can be drawn from them.
bool fitRasterScale(float width, float height, float most, float& scaleX, float& scaleY) {
    // A width or height that is not finite fails at once. A `most` of zero or less leaves both
    // scales as given. Example: width 3000 at scale 2 with `most` 4096 gives 6000 > 4096, so
    // scaleX becomes 4096 / 3000 ≈ 1.365 and the picture is 4096 pixels wide.
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return false;
    }
    if (most > 0 && width * scaleX > most) {
        scaleX = most / width;
    }
    if (most > 0 && height * scaleY > most) {
        scaleY = most / height;
    }
    // The products are checked again because a NaN scale passes both comparisons unchanged. When
    // `most` is not positive, an infinite scale passes them too.
    return std::isfinite(width * scaleX) && std::isfinite(height * scaleY);
}

// The premultiply flag is unpack state of the context, so it stays set for later uploads. The four
// parameters act on the texture bound at the time, so callers bind before calling this.
void setSampling(WebGLContext& gl) {
    gl.pixelStorei(kUnpackPremultiplyAlphaWebGL, 1);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Asks for the alpha mask to be attached, so this is the entry point for drawing.
WebGLTexture* OpenGLRenderer::getTexture(int32_t bitmapDataId) {
    return makeTexture(bitmapDataId, true);
}

// A bitmap data may name itself, or one that names it back, as its alpha mask: the mask's own
// texture is made without looking at its mask, so the look-up never goes round.
WebGLTexture* OpenGLRenderer::makeTexture(int32_t bitmapDataId, bool withAlphaMask) {
    // Gives null when the id is unknown or there is no context. Once an entry holds a WebGL
    // texture, it is returned as is, so each bitmap data is uploaded once and its mask is not
    // looked at again.
    BitmapDataEntry* entry = m_list.bitmapData(bitmapDataId);
    if (!entry || !m_context) {
        return nullptr;
    }
    if (auto* made = dynamic_cast<WebGLTexture*>(entry->texture())) {
        return made;
    }
    WebGLContext& gl = *m_context.get();
    switch (entry->sourceKind()) {
        case BitmapSourceRenderTexture: {
            // A render-texture source shares the render buffer's own texture rather than uploading
            // anything. When the buffer or its texture is missing, nothing is cached, so a later
            // call tries again.
            auto* buffer = dynamic_cast<GLRenderBuffer*>(DisplayTables::renderBuffer(entry->sourceId()));
            if (!buffer || !buffer->texture()) {
                return nullptr;
            }
            entry->setTexture(ObjectRef<CoreObject>(buffer->texture()));
            return buffer->texture();
        }
        case BitmapSourceImage: {
            Image* image = ImageSystem::find(static_cast<uint32_t>(entry->sourceId()));
            if (!image) {
                return nullptr;
            }
            // The new texture is bound before setSampling and the upload, because both act on
            // whatever texture is bound.
            auto texture = ObjectRef<WebGLTexture>::adopt(WebGLTexture::create());
            gl.bindTexture(GL_TEXTURE_2D, texture.get());
            setSampling(gl);
            gl.texImage2DImage(GL_TEXTURE_2D, 0, image->glInternalFormat(), image->glFormat(),
                               image->glType(), image);
            entry->setTexture(ObjectRef<CoreObject>(texture.get()));
            return texture.get();
        }
        case BitmapSourceCompressed: {
            const CompressedTextureData* data = entry->compressedData();
            // A source id of -1, or no stored compressed bytes, gives null without making a
            // texture.
            if (entry->sourceId() == -1 || !data) {
                return nullptr;
            }
            auto texture = ObjectRef<WebGLTexture>::adopt(WebGLTexture::create());
            gl.bindTexture(GL_TEXTURE_2D, texture.get());
            setSampling(gl);
            gl.compressedTexImage2D(GL_TEXTURE_2D, data->level, static_cast<GLenum>(data->internalFormat),
                                    data->width, data->height, 0,
                                    ByteView{const_cast<uint8_t*>(data->bytes.data()), data->bytes.size(),
                                             kJSTypedArrayTypeUint8Array});
            entry->setTexture(ObjectRef<CoreObject>(texture.get()));
            // The bytes are freed only after the texture is cached in the entry. Later calls
            // return that texture, so the bytes are never needed again.
            entry->freeCompressedData();
            // Only compressed sources get an alpha mask. If the mask cannot be made, the texture
            // is still returned and cached without one, and it is not retried.
            if (withAlphaMask && entry->alphaMaskId() != -1 && entry->alphaMaskId() != bitmapDataId) {
                if (WebGLTexture* mask = makeTexture(entry->alphaMaskId(), false)) {
                    texture->setAlphaMask(mask);
                }
            }
            return texture.get();
        }
        default:
            // Any other source kind is logged and gives null, and nothing is cached.
            logMessage(LogWarning, "%s getTexture id=%d type =%ld error ", "getTexture", bitmapDataId,
                       static_cast<long>(entry->sourceKind()));
            return nullptr;
    }
}

// ---- text and graphics --------------------------------------------------------------------------

void OpenGLRenderer::drawPaths(Canvas2dContext& context, const GraphicsNode& graphics) {
    // Each path is built and painted on its own, so the fills and strokes of different paths never
    // join into one canvas path.
    for (const auto& path : graphics.paths()) {
        // Each command is its id, then its coordinates.
        auto build = [&] {
            context.beginPath();
            const std::vector<float>& c = path->commands();
            size_t at = 0;
            while (at < c.size()) {
                const int command = static_cast<int>(c[at]);
                // This is the count of coordinates after the id. Example: the values [MoveTo, 0,
                // 0, LineTo, 10, 0] move `at` from 0 to 3 to 6, and the loop ends.
                const size_t values = command == GraphicsPath::MoveTo || command == GraphicsPath::LineTo ? 2
                                      : command == GraphicsPath::CurveTo                                 ? 4
                                      : command == GraphicsPath::CubicCurveTo                            ? 6
                                                                                                         : 0;
                // An unknown id, or a command cut short, stops the build with the path drawn so
                // far. The caller still fills or strokes that partial path.
                if (values == 0 || at + 1 + values > c.size()) {
                    logMessage(LogError, "%s graphic PathCommand error", "updatePath");
                    return;
                }
                const float* v = c.data() + at + 1;
                switch (command) {
                    case GraphicsPath::MoveTo:
                        context.moveTo(v[0], v[1]);
                        break;
                    case GraphicsPath::LineTo:
                        context.lineTo(v[0], v[1]);
                        break;
                    case GraphicsPath::CurveTo:
                        context.quadraticCurveTo(v[0], v[1], v[2], v[3]);
                        break;
                    default:
                        context.bezierCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
                        break;
                }
                at += 1 + values;
            }
        };
        switch (path->kind()) {
            case GraphicsPath::Fill:
                build();
                context.setFillColor(path->colour());
                context.fill();
                break;
            case GraphicsPath::GradientFill: {
                build();
                const GraphicsPath::Gradient& gradient = path->gradient();
                const float* m = gradient.matrix;
                // The path is built before the transform, so its points stay in the node's space.
                // Only the gradient is placed by the matrix, and restore removes it before the
                // next path.
                context.save();
                context.transform(m[0], m[1], m[2], m[3], m[4], m[5]);
                // In the gradient's space: a circle of radius 1 about the origin, or -1 to 1 along x.
                std::vector<float> header = gradient.type == 1 ? std::vector<float>{0, 0, 0, 0, 0, 1}
                                                               : std::vector<float>{-1, 0, 1, 0};
                // The buffer holds the header floats, then for each stop a 4-byte ratio and a
                // 4-byte colour. Example: a type other than 1 with two stops takes 4 × 4 + 2 × 8 =
                // 32 bytes.
                std::vector<uint8_t> bytes(header.size() * 4 + gradient.stops.size() * 8);
                std::memcpy(bytes.data(), header.data(), header.size() * 4);
                uint8_t* at = bytes.data() + header.size() * 4;
                for (const GraphicsPath::GradientStop& stop : gradient.stops) {
                    std::memcpy(at, &stop.ratio, 4);
                    std::memcpy(at + 4, &stop.colour, 4);
                    at += 8;
                }
                // Type 1 is passed as 1 with the circle header. Every other type is passed as 0
                // with the line header.
                context.setFillGradient(gradient.type == 1 ? 1 : 0, bytes.data(), bytes.size());
                context.fill();
                context.restore();
                break;
            }
            case GraphicsPath::Stroke:
                build();
                context.setStrokeColor(path->colour());
                context.setLineWidth(static_cast<float>(path->thickness()));
                context.stroke();
                break;
            default:
                logMessage(LogWarning, "No graphic Path type=%d", static_cast<int>(path->kind()));
                break;
        }
    }
}

bool OpenGLRenderer::rasteriseText(TextNode& node, bool ownTexture) {
    Canvas2dContext* context = textContext();
    const Rect& rect = node.textRect();
    // The rect's width and height fields are taken as its right and bottom edges, so the size is
    // their difference. Example: x 10 and width 110 give 100 units.
    const float width = rect.width - rect.x;
    const float height = rect.height - rect.y;
    // Fails with no 2D context, with nothing to draw, or with a size that is not positive. Written
    // as !(w > 0 && h > 0), the test also catches NaN.
    if (!context || (node.drawItems().empty() && !node.decorations()) || !(width > 0 && height > 0)) {
        return false;
    }
    // Rasterising at the screen scale keeps the text sharp once it is shown.
    float scaleX = ScreenMetrics::getNrScaleX();
    float scaleY = ScreenMetrics::getNrScaleY();
    if (!fitRasterScale(width, height, static_cast<float>(context->maxTextureSize()), scaleX, scaleY)) {
        return false;
    }
    // Pixel sizes are truncated. Example: 100.9 units at scale 1.5 give 151.35, so 151 pixels.
    context->resize(static_cast<int>(width * scaleX), static_cast<int>(height * scaleY));
    // A surface of the last raster's size keeps that picture (the atlas copies from it).
    context->setTransform(1, 0, 0, 1, 0, 0);
    context->clearRect(0, 0, context->width(), context->height());
    // This maps the rect's top-left corner to pixel (0, 0). A point (x, y) lands at (scaleX·(x −
    // rect.x), scaleY·(y − rect.y)).
    context->setTransform(scaleX, 0, 0, scaleY, -scaleX * rect.x, -scaleY * rect.y);
    if (const GraphicsNode* decorations = node.decorations()) {
        drawPaths(*context, *decorations);
    }
    const TextFormat& fallback = node.defaultFormat();
    for (const TextDrawItem& item : node.drawItems()) {
        const TextFormat& format = item.format ? *item.format : fallback;
        // A value of -1 inherits from the default format, and only 1 turns the style on.
        const bool bold = (format.bold == -1 ? fallback.bold : format.bold) == 1;
        const bool italic = (format.italic == -1 ? fallback.italic : format.italic) == 1;
        context->setFontPath(node.fontFor(format));
        context->setFontInfo(bold, italic, node.sizeOf(format));
        const float stroke = format.stroke == -1 ? fallback.stroke : format.stroke;
        if (stroke > 0) {
            // A colour of 0 always means "use the default", so no item can ask for the value 0
            // itself.
            const int32_t colour = format.strokeColor != 0 ? format.strokeColor : fallback.strokeColor;
            context->setStrokeColor(static_cast<uint32_t>(colour));
            // The stroke is drawn before the fill, which then covers its inner half. Doubling the
            // width leaves `stroke` units showing outside the glyphs.
            context->setLineWidth(stroke * 2);
            context->strokeText(item.text, item.x, item.y);
        }
        const int32_t colour = format.textColor != 0 ? format.textColor : fallback.textColor;
        context->setFillColor(static_cast<uint32_t>(colour));
        context->fillText(item.text, item.x, item.y);
    }
    // The raster is stored while the surface still holds this picture, before the transform
    // changes.
    storeTextRaster(node, *context, ownTexture);
    // The offset is dropped, leaving only the scale. The renderer's WebGL context is then made
    // current again for the draws that follow.
    context->setTransform(scaleX, 0, 0, scaleY, 0, 0);
    m_context->makeCurrent();
    return true;
}

void OpenGLRenderer::storeTextRaster(TextNode& node, Canvas2dContext& context, bool ownTexture) {
    const int width = context.width();
    const int height = context.height();
    // The atlas is used only when the node does not need its own texture and the atlas is on. When
    // no slot can be placed, the raster falls through to its own texture.
    if (!ownTexture && m_textAtlasEnabled) {
        // The slot the node has when the new raster fits it (a counter keeps its place), else a new one.
        ObjectRef<TextAtlasSlot> slot(dynamic_cast<TextAtlasSlot*>(node.texture()));
        if (!slot || !slot->holds(width, height)) {
            if (!m_textAtlas) {
                // The atlas is created on its first use and shares the renderer's WebGL context.
                m_textAtlas = std::make_unique<TextAtlas>(*m_context.get());
            }
            slot = m_textAtlas->place(width, height);
        }
        if (slot) {
            // The copy goes to the slot's raster position in the atlas texture, with a border
            // around it.
            context.copyToSubTextureWithBorder(slot->texture()->name(), slot->rasterX(), slot->rasterY());
            // The recorded size is what `holds` checks the next time this node is rasterised.
            slot->setRasterSize(width, height);
            node.setTexture(ObjectRef<CoreObject>(slot.get()));
            return;
        }
    }
    // A node that held an atlas slot gives null here, so a new texture is made. Otherwise, the old
    // texture is passed to renderToTexture.
    auto* previous = dynamic_cast<WebGLTexture*>(node.texture());
    node.setTexture(ObjectRef<CoreObject>::adopt(context.renderToTexture(previous)));
}

bool OpenGLRenderer::rasteriseGraphics(GraphicsNode& graphics) {
    Canvas2dContext* context = textContext();
    const Rect& bounds = graphics.contentBounds();
    if (!context || graphics.paths().empty() || !(bounds.width > 0 && bounds.height > 0)) {
        return false;
    }
    float scaleX = ScreenMetrics::getNrScaleX();
    float scaleY = ScreenMetrics::getNrScaleY();
    // If either side would be under one pixel at screen scale, both axes fall back to scale 1.
    // Example: 0.4 units at scale 2 give 0.8, so scale 1 is used, and the ceiling below still
    // gives 1 pixel.
    if (bounds.width * scaleX < 1 || bounds.height * scaleY < 1) {
        scaleX = 1;
        scaleY = 1;
    }
    if (!fitRasterScale(bounds.width, bounds.height, static_cast<float>(context->maxTextureSize()), scaleX,
                        scaleY)) {
        return false;
    }
    // Rounding up keeps the edge content from being cut off. Example: 10.2 units at scale 1.5 give
    // 15.3, so 16 pixels.
    const float width = std::ceil(bounds.width * scaleX);
    const float height = std::ceil(bounds.height * scaleY);
    context->resize(static_cast<int>(width), static_cast<int>(height));
    // The content fills the whole rounded-up canvas.
    context->setTransform(width / bounds.width, 0, 0, height / bounds.height, 0, 0);
    context->translate(-bounds.x, -bounds.y);
    drawPaths(*context, graphics);
    // Undoing the translation leaves only the stretch on the context.
    context->translate(bounds.x, bounds.y);
    auto* previous = dynamic_cast<WebGLTexture*>(graphics.texture());
    graphics.setTexture(ObjectRef<CoreObject>::adopt(context->renderToTexture(previous)));
    m_context->makeCurrent();
    return true;
}

}  // namespace tavix
