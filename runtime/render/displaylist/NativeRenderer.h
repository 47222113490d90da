#pragma once

#include "runtime/render/displaylist/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavix {

class DisplayList;
class DisplayNode;
class RenderBuffer;

// What the native display-list API asks of the renderer that draws the list. One frame is begin,
// clear, render, flush; flush executes what was recorded and then runs the display list's release
// queue. Main thread only.
class NativeRenderer {
public:
    virtual ~NativeRenderer() = default;

    virtual void init() = 0;
    virtual void begin() = 0;
    virtual void clear() = 0;
    virtual void render(DisplayNode& node, const Matrix& matrix) = 0;
    virtual void flush() = 0;
    // Before init the size waits and is applied there.
    virtual void resize(float width, float height) = 0;
    // Render buffer `id` (0: the screen) becomes the target, sized `width` x `height`.
    virtual void activeBuffer(int32_t id, int32_t width, int32_t height) = 0;
    // RGBA bytes of a rectangle of the bound target.
    virtual void getPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out,
                           size_t length) = 0;
    // A render buffer on the renderer's GL context, entered in the render-buffer table.
    virtual RenderBuffer* createRenderBuffer() = 0;
};

// How nrInit makes the renderer of a display list; without one the list is kept but not drawn.
using NativeRendererFactory = std::unique_ptr<NativeRenderer> (*)(DisplayList& list);
void setNativeRendererFactory(NativeRendererFactory factory);
NativeRendererFactory nativeRendererFactory();

}  // namespace tavix
