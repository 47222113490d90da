#pragma once

#include <GLES2/gl2.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/CanvasContext.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/canvas2d/CanvasSurface.h"
#include "runtime/render/text/CanvasFont.h"
#include "runtime/render/vector/Transform2D.h"
#include "runtime/render/vector/VectorContext.h"

namespace tavix {

// Whether every number is finite: browsers ignore a 2D call with a NaN or infinite number (an
// undefined one included).
template <class... Numbers>
bool finiteNumbers(Numbers... numbers) {
    return (std::isfinite(numbers) && ...);
}

class BatchContextRecord;
class HTMLCanvasElement;
class Image;
class WebGLTexture;

// A fill or stroke style: a packed colour, or a gradient kept as the script's gradient buffer so
// it can be made again in a later frame.
struct Canvas2dStyle {
    uint32_t colour = 0x000000FF;
    int gradientKind = -1;  // -1: the colour
    std::vector<uint8_t> gradient;
};

// Everything save() keeps and restore() brings back.
struct Canvas2dDrawState {
    // In double, as scripts read it back; drawing takes it in float.
    PreciseTransform2D matrix;
    float globalAlpha = 1;
    int composite = 1;  // 1-26: source-over ... xor, then the blend modes
    Canvas2dStyle fill;
    Canvas2dStyle stroke;
    float lineWidth = 1;
    int lineCap = 0;
    int lineJoin = 4;  // miter
    float miterLimit = 10;
    int32_t textBaseline = 0;
    int32_t textAlign = 0;
    float fontSize = 10;
    bool bold = false;
    bool italic = false;
    std::string fontPath;
    // Scaled images sample their nearest pixel when off.
    bool imageSmoothing = true;
    // The clips in force, oldest first: a frame the renderer begins takes them up again.
    std::vector<std::shared_ptr<const VectorContext::ClipPath>> clips;
};

// The native side of one CanvasRenderingContext2D: the canvas's surface, its drawing state, its
// font and one vector renderer. Drawing is deferred: the first drawing call opens a renderer
// frame, and the queue becomes GL drawing when the canvas is flushed (presented, read, resized,
// copied). Main thread only.
class Canvas2dContext final : public CanvasContext {
public:
    // For a canvas element (its size is taken), or none (a canvas of 300 x 150).
    explicit Canvas2dContext(HTMLCanvasElement* canvas);
    ~Canvas2dContext() override;

    void createJSObject(JSContextRef context) override;
    // A page's context: "top", "hanging" and "middle" text sit where browsers put them.
    void placeTextAsBrowsers() { m_textBaselineFlags = kTextBaselineAsBrowsers; }

    // CanvasContext slots.
    void resize(int width, int height) override;
    std::string toDataURL(bool jpeg, double quality) override;
    void makeCurrent() override;
    void copyToTexture(uint32_t texture, uint32_t target, int level, uint32_t internalFormat) override;
    void copyToSubTexture(uint32_t texture, uint32_t target, int level, int xOffset, int yOffset) override;
    // The picture into the 2D texture at (xOffset, yOffset), with its edge rows and columns
    // repeated one texel around it (the texture must have room), as a texture of its own clamped
    // at its edge would be sampled there.
    void copyToSubTextureWithBorder(uint32_t texture, int xOffset, int yOffset);
    CoreObject* createTexture() override;
    void flush() override;
    unsigned surfaceTexture() const override { return m_surface.texture(); }
    bool readPremultipliedPicture(std::vector<uint8_t>& rgba) override;
    std::uint64_t pictureVersion() const override { return m_surface.pictureVersion(); }

    // Whether the renderer could be made; without it every drawing call does nothing.
    bool ready() const { return m_renderer != nullptr; }

    // The matrix is kept in double, as browsers keep it; its changes come in float, as browsers
    // take them, but a turn's angle in double.
    void scale(float x, float y);
    void rotate(double angle);
    void translate(float x, float y);
    void transform(float a, float b, float c, float d, float e, float f);
    void setTransform(float a, float b, float c, float d, float e, float f);
    void save();
    void restore();
    // Drops what waits to be drawn, clears the canvas and starts the state afresh.
    void reset();
    void setGlobalAlpha(float alpha);
    void setCompositeOperation(int32_t code);
    void setFillColor(uint32_t rgba);
    void setFillGradient(int32_t kind, const uint8_t* bytes, size_t byteLength);
    void setStrokeColor(uint32_t rgba);
    void setStrokeGradient(int32_t kind, const uint8_t* bytes, size_t byteLength);
    void setLineWidth(float width);
    void setLineCap(int32_t code);
    // Joins 1 round, 3 bevel, anything else miter.
    void setLineJoin(int32_t code);
    void setMiterLimit(float limit);
    void setImageSmoothing(bool enabled) { m_state.imageSmoothing = enabled; }
    void setFontInfo(bool bold, bool italic, float size);
    void setFontPath(const std::string& path);
    void setTextBaseline(const std::string& name);
    void setTextAlign(const std::string& name);
    // measureText's whole answer, for the context's font, alignment and baseline.
    TextMeasure measureTextBox(const std::string& text);
    float measureText(const std::string& text);
    int32_t fitText(const std::string& text, float maxWidth);
    int maxTextureSize() const { return m_surface.maxTextureSize(); }

    void beginPath();
    void closePath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void quadraticCurveTo(float cpx, float cpy, float x, float y);
    void bezierCurveTo(float cp1x, float cp1y, float cp2x, float cp2y, float x, float y);
    void arc(bool anticlockwise, float x, float y, float radius, float startAngle, float endAngle);
    void rect(float x, float y, float w, float h);
    // fill and clip take the nonzero rule, the EvenOdd forms the even-odd one.
    void fill() { fillWith(FillRule::NonZero); }
    void fillEvenOdd() { fillWith(FillRule::EvenOdd); }
    void stroke();
    void clip() { clipWith(FillRule::NonZero); }
    void clipEvenOdd() { clipWith(FillRule::EvenOdd); }
    // Whether the point (canvas pixels) lies inside the current path by the fill rule, or inside
    // its stroke with the current line style, as browsers answer.
    bool isPointInPath(double x, double y, bool evenOdd);
    bool isPointInStroke(double x, double y);
    // The current path kept aside (while a Path2D is filled, stroked, clipped or asked about in
    // its place), and brought back.
    void setPathAside();
    void bringPathBack();
    void fillRect(float x, float y, float w, float h);
    // Strokes the rectangle without touching the current path.
    void strokeRect(float x, float y, float w, float h);
    void clearRect(float x, float y, float w, float h);
    void drawImage(Image* image, float dx, float dy);
    void drawImage(Image* image, float dx, float dy, float dw, float dh);
    void drawImage(Image* image, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                   float dh);
    void drawCanvas(HTMLCanvasElement* canvas, float dx, float dy);
    void drawCanvas(HTMLCanvasElement* canvas, float dx, float dy, float dw, float dh);
    void drawCanvas(HTMLCanvasElement* canvas, float sx, float sy, float sw, float sh, float dx, float dy,
                    float dw, float dh);
    // Writes straight-alpha pixels back as a browser does: the part (dirtyX, dirtyY, dirtyWidth,
    // dirtyHeight) of the width x height image lands at (destX + dirtyX, destY + dirtyY), replacing
    // what was there, whatever the transform, alpha or composite operation.
    void putImageData(const uint8_t* bytes, size_t byteLength, int32_t width, int32_t height, int32_t dirtyX,
                      int32_t dirtyY, int32_t destX, int32_t destY, int32_t dirtyWidth, int32_t dirtyHeight);
    // Text wider than `maxWidth` is squeezed across into it about (x, y); an infinite width is
    // none, and one that is NaN or below 0 draws nothing.
    void fillText(const std::string& text, float x, float y,
                  float maxWidth = std::numeric_limits<float>::infinity());
    void strokeText(const std::string& text, float x, float y,
                    float maxWidth = std::numeric_limits<float>::infinity());

    // Straight-alpha RGBA pixels of (x, y, w, h), top row first, into `dest` (at least w x h x 4
    // bytes); pixels outside the canvas read as transparent black. False when nothing was read.
    bool readPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* dest, size_t destLength);
    // The rectangle written as a PNG or JPEG under the tmp root; its script path, "" on failure.
    std::string toTempFilePath(int32_t x, int32_t y, int32_t w, int32_t h, int32_t destWidth,
                               int32_t destHeight, bool jpeg, float quality);
    void setCanvasWidth(int32_t width);
    void setCanvasHeight(int32_t height);
    // Draws everything queued into `record`'s texture (or a new one) and gives the surface a fresh
    // texture; the display list's render-to-texture. Returns the record with one reference.
    WebGLTexture* renderToTexture(WebGLTexture* record);
    void setBatchRecord(std::unique_ptr<BatchContextRecord> record);
    BatchContextRecord* batchRecord() const { return m_batchRecord.get(); }

    int width() const override { return m_surface.width(); }
    int height() const override { return m_surface.height(); }
    const Canvas2dDrawState& state() const { return m_state; }
    bool frameOpen() const { return m_frameBegun; }
    VectorContext* renderer() const { return m_renderer.get(); }

private:
    void fillWith(FillRule rule);
    void clipWith(FillRule rule);
    void beginFrame();
    void ensureFrame() {
        if (!m_frameBegun) {
            beginFrame();
        } else if (m_renderer && m_renderer->backend().pendingVertices() >= kEarlyDrawVertices) {
            drawEarly();
        }
    }
    // A frame that has gathered this much is drawn so far, so that the GL's threads raster it
    // while the script goes on with the rest.
    static constexpr size_t kEarlyDrawVertices = 32768;
    void drawEarly();
    void endFrame(bool force);
    // The matrix drawing takes, and the renderer's transform set to it.
    Transform2D drawMatrix() const { return m_state.matrix.to<float>(); }
    void sendMatrix();
    void applyStyle(const Canvas2dStyle& style, bool fill);
    void applyLineStyle();
    void applyState();
    // The state's clips into the renderer's first state, which has none.
    void applyClips();
    void sendPendingMove();
    bool culled(float x, float y, float w, float h) const;
    // The composite operation clears the canvas where a draw puts nothing ("copy", "source-in" ...).
    bool operationClearsOutside() const;
    void queueImage(Image* image, WebGLTexture* texture, float sx, float sy, float sw, float sh,
                    float sourceWidth, float sourceHeight, float dx, float dy, float dw, float dh);
    void queueText(const std::string& text, float x, float y, bool stroke);
    void drawText(const std::string& text, float x, float y, float maxWidth, bool stroke);
    CanvasFont& font();

    struct SavedState {
        Canvas2dDrawState state;
        // The frame whose renderer saved its state too (0: the renderer did not).
        uint64_t rendererFrame;
    };
    Canvas2dDrawState m_state;
    std::vector<SavedState> m_saved;
    uint64_t m_frameNumber = 0;
    CanvasSurface m_surface;
    int32_t m_textBaselineFlags = 0;
    std::unique_ptr<CanvasFont> m_font;
    std::unique_ptr<VectorContext> m_renderer;
    float m_pendingX = 0;
    float m_pendingY = 0;
    bool m_pendingMove = false;
    bool m_frameBegun = false;
    struct AsidePath {
        VectorContext::SavedPath path;
        float pendingX, pendingY;
        bool pendingMove;
    };
    std::optional<AsidePath> m_asidePath;
    std::unique_ptr<BatchContextRecord> m_batchRecord;
    bool m_snapshotValid = false;
    ObjectRef<WebGLTexture> m_snapshot;
};

// Makes the 2D contexts of canvas elements and the script class; called before the script engine
// starts.
void installCanvas2d();

}  // namespace tavix
