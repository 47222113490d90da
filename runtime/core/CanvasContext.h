#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

class NativeContext;

// Common base of the 2D context (kind 0) and the WebGL context (kind 1) of a canvas element.
class CanvasContext : public CoreObject {
public:
    enum Kind { Kind2D = 0, KindWebGL = 1 };

    CanvasContext(CoreObject* canvas, int kind);
    ~CanvasContext() override = 0;

    virtual void resize(int width, int height) = 0;
    // The picture as a PNG data URL, or as a JPEG one of `quality` (0..1) when `jpeg`.
    virtual std::string toDataURL(bool jpeg, double quality) = 0;
    virtual void makeCurrent() = 0;
    virtual void copyToTexture(uint32_t texture, uint32_t target, int level, uint32_t internalFormat) = 0;
    virtual void copyToSubTexture(uint32_t texture, uint32_t target, int level, int xOffset, int yOffset) = 0;
    // The size of the picture the two copies above write, in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The canvas content as a texture record, with one reference for the caller.
    virtual CoreObject* createTexture() = 0;
    // The canvas became the main one after this context was made: its picture now goes to the
    // screen.
    virtual void canvasBecameMain() {}
    // Drawing that waits in a queue reaches the canvas's picture (2D contexts queue theirs).
    virtual void flush() {}
    // The picture as premultiplied RGBA bytes, top row first, width() x height() of them; false
    // when the context has none to read back (the copies above are then all there is).
    virtual bool readPremultipliedPicture(std::vector<std::uint8_t>& rgba) { return false; }
    // The GL texture holding the canvas's picture, when the context keeps one of its own; else 0.
    virtual unsigned surfaceTexture() const { return 0; }
    // Changes whenever that picture may have (drawn into, resized, new storage); 0 when not known,
    // which counts as changed every time.
    virtual std::uint64_t pictureVersion() const { return 0; }
    // Whether the drawing buffer has an alpha channel (without one every pixel is opaque), and
    // whether it keeps its picture after a frame is shown instead of starting the next one cleared.
    virtual bool drawingBufferHasAlpha() const { return true; }
    virtual bool preservesDrawingBuffer() const { return false; }
    // Whether the drawing buffer has a depth and a stencil buffer, when it is the screen's storage.
    virtual bool drawingBufferHasDepth() const { return true; }
    virtual bool drawingBufferHasStencil() const { return true; }

    NativeContext* nativeContext() const { return m_nativeContext; }
    CoreObject* canvas() const { return m_canvas.get(); }
    int kind() const { return m_kind; }
    int id() const { return m_id; }

    // Clears the canvas element's back-pointer to a context being destroyed; set by the element's
    // class, which lives in a later layer.
    using CanvasDetachHook = void (*)(CoreObject* canvas, CanvasContext* context);
    static void setCanvasDetachHook(CanvasDetachHook hook);

private:
    NativeContext* m_nativeContext;
    ScriptRef<CoreObject> m_canvas;
    int m_kind;
    int m_id;
};

}  // namespace tavix
