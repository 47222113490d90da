#pragma once

#include "runtime/render/displaylist/Matrix.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tavix {

class BitmapDataEntry;
class BitmapListNode;
class BitmapNode;
class ContainerNode;
class DisplayNode;
class FilterRecord;
class GraphicsNode;
class MeshNode;
class ParticleNode;
class Renderer;
class TextNode;
struct Quad;
struct RenderState;

// One visit of the display tree for a rendering call: records what each node draws through the
// renderer's writers, carrying the state (target, matrix, alpha, tint, filter) and a translation
// not yet folded into the matrix (ox, oy). Node effects that need more than one pass (cached
// bitmaps, filters, blend modes, mask nodes, clip rectangles) draw through off-screen targets, the
// scissor or the stencil. Every function returns the number of draws it recorded.
class RenderWalk {
public:
    // Deeper nodes are not drawn, so a script's deep tree cannot exhaust the stack.
    static constexpr int kMaxDepth = 512;

    explicit RenderWalk(Renderer& renderer) : m_renderer(renderer) {}

    int walk(DisplayNode& node, RenderState& state, float ox, float oy);

    int drawWithFilters(DisplayNode& node, RenderState& state, float ox, float oy);
    int drawWithBlendOrMask(DisplayNode& node, RenderState& state, float ox, float oy);
    int drawClipped(DisplayNode& node, RenderState& state, float ox, float oy);
    // A rectangle of the current target's space (the drawing offset is 0 outside leaf draws).
    void pushStencilRect(float x, float y, float width, float height);
    void popStencilRect(float x, float y, float width, float height);

private:
    int walkContent(DisplayNode& node, RenderState& state, float ox, float oy);
    int drawCached(DisplayNode& node, RenderState& state, float ox, float oy);
    int drawChildren(ContainerNode& node, RenderState& state, float ox, float oy);
    int drawChild(DisplayNode& child, RenderState& state, float ox, float oy);
    // The clip path of a child with a mask or scroll rectangle, else the plain walk.
    int walkOrClip(DisplayNode& node, RenderState& state, float ox, float oy);

    int drawBitmap(BitmapNode& node, RenderState& state, float ox, float oy);
    void drawPiece(BitmapDataEntry& entry, const Quad& quad, bool rotated, RenderState& state);
    void checkSmoothing(BitmapDataEntry& entry, bool smoothing);
    int drawText(TextNode& node, RenderState& state, float ox, float oy);
    int drawGraphics(GraphicsNode& graphics, int32_t targetId, RenderState& state, float ox, float oy);
    int drawParticles(ParticleNode& node, RenderState& state, float ox, float oy);
    int drawBitmapList(BitmapListNode& node, RenderState& state, float ox, float oy);
    int drawMesh(MeshNode& node, RenderState& state, float ox, float oy);
    // A quad over the whole of a `width` x `height` texture at (x, y).
    void drawFullQuad(float x, float y, float width, float height);
    void setDrawOffset(float x, float y);

    Renderer& m_renderer;
    // By bitmap data id, the smoothing this walk's draws asked of a texture made only when its
    // commands run (a new texture is smooth).
    std::unordered_map<int32_t, bool> m_unmadeSmoothing;
    // The last bitmap data checked and the smoothing it was given: the many nodes of one texture
    // in a row look at it once.
    const BitmapDataEntry* m_smoothedEntry = nullptr;
    bool m_smoothedAs = false;
    int m_depth = 0;
};

// The filters of a node that are still live, in order.
std::vector<FilterRecord*> liveFilters(const DisplayNode& node);

}  // namespace tavix
