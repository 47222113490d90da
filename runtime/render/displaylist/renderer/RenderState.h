#pragma once

#include "runtime/render/displaylist/Matrix.h"

#include <cstdint>

namespace tavix {

class FilterRecord;
class RenderBuffer;

// Where and how the render walk draws: one per render target in use (the screen, a node's cached
// bitmap, a filter or mask pass). Main thread only.
struct RenderState {
    // Target size in pixels; the screen's is set by resize.
    float width = 3;
    float height = 3;
    Matrix matrix;
    Matrix savedMatrix;
    float alpha = 1;
    // 0xBBGGRR; 0xFFFFFF is no tint.
    int32_t tint = 0xFFFFFF;
    bool inScissor = false;
    // Applied to the draws of a single-pass filter; not owned.
    FilterRecord* filter = nullptr;
    // None for the screen; otherwise in the render-buffer table, released through the queue.
    RenderBuffer* buffer = nullptr;
    int32_t bufferId = 0;
    bool stencilOn = false;
    bool scissorOn = false;
    Rect scissor;
    int32_t stencilDepth = 0;
};

}  // namespace tavix
