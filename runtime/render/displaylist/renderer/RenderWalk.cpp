// The render walk: nodes, children and what each kind of node draws.
#include "runtime/render/displaylist/renderer/RenderWalk.h"

#include "runtime/core/Log.h"
#include "runtime/render/displaylist/BitmapListNode.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "runtime/render/displaylist/ParticleNode.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "runtime/render/displaylist/TextNode.h"
#include "runtime/render/displaylist/renderer/Renderer.h"
#include "runtime/render/displaylist/renderer/TextAtlas.h"
#include "runtime/render/webgl/WebGLTexture.h"

#include <algorithm>
#include <cmath>

namespace tavix {

namespace {

// A repeat fill of a huge node with a tiny texture would record tiles without end.
constexpr int kMostTiles = 16384;

// An entry can be drawn only when it exists and has a source: a null entry, or one whose kind is
// BitmapSourceNone, makes each caller record nothing and return 0.
bool hasSource(const BitmapDataEntry* entry) {
    return entry && entry->sourceKind() != BitmapSourceNone;
}

// One positive side of either rectangle is enough to send a child to drawClipped. That function
// needs both sides of the rectangle it picks, so a mask rectangle 10 wide and 0 high (and no
// scroll rectangle) makes the child draw nothing at all.
bool hasClipRect(const DisplayNode& node) {
    const Rect& mask = node.maskRect();
    const Rect& scroll = node.scrollRect();
    return mask.width > 0 || mask.height > 0 || scroll.width > 0 || scroll.height > 0;
}

// A stage of many small nodes is bound by fetching each node from memory: the walk asks for the
// node a few children ahead while it draws this one.
constexpr size_t kPrefetchAhead = 4;
// Requested in 64-byte steps: eight prefetch hints per node, each only a hint that records
// nothing.
constexpr size_t kPrefetchBytes = 512;

void prefetchNode(const DisplayNode* node) {
    const auto* bytes = reinterpret_cast<const char*>(node);
    for (size_t at = 0; at < kPrefetchBytes; at += 64) {
        __builtin_prefetch(bytes + at);
    }
}

}  // namespace

// Null slots are skipped, so a node whose filters are all null yields an empty list; drawChild
// then takes the blend, mask or plain path instead of drawWithFilters.
std::vector<FilterRecord*> liveFilters(const DisplayNode& node) {
    std::vector<FilterRecord*> filters;
    for (size_t i = 0; i < node.filterCount(); ++i) {
        if (FilterRecord* filter = node.filter(i)) {
            filters.push_back(filter);
        }
    }
    return filters;
}

// Leaf draws set the offset to their ox, oy before recording quads and put it back to 0 after; the
// stencil rectangles and the filter chain draw with the offset at 0.
void RenderWalk::setDrawOffset(float x, float y) {
    m_renderer.drawOffsetX = x;
    m_renderer.drawOffsetY = y;
}

// The source rectangle is the whole width x height image, so the quad's texture coordinates span
// the texture from corner to corner.
void RenderWalk::drawFullQuad(float x, float y, float width, float height) {
    m_renderer.drawQuad(false, 0, 0, width, height, x, y, width, height, width, height);
}

int RenderWalk::walk(DisplayNode& node, RenderState& state, float ox, float oy) {
    // m_depth counts nested walk calls, so the effect paths that walk a node or its mask again add
    // levels too, not only the tree's own depth.
    if (m_depth >= kMaxDepth) {
        logMessage(LogWarning, "render walk: node %d lies more than %d levels deep and is not drawn", node.id(),
                   kMaxDepth);
        return 0;
    }
    ++m_depth;
    // A cached node draws through drawCached, which calls walkContent directly, so its content
    // does not add a second level.
    const int draws = node.cacheAsBitmap() ? drawCached(node, state, ox, oy) : walkContent(node, state, ox, oy);
    --m_depth;
    return draws;
}

int RenderWalk::walkContent(DisplayNode& node, RenderState& state, float ox, float oy) {
    // Cleared before drawing, so drawCached's check of dirty() sees only changes made before this
    // walk.
    node.clearDirty();
    switch (node.renderKind()) {
        case RenderKindBitmap:
            return drawBitmap(static_cast<BitmapNode&>(node), state, ox, oy);
        case RenderKindText:
            return drawText(static_cast<TextNode&>(node), state, ox, oy);
        case RenderKindGraphics: {
            auto& graphics = static_cast<GraphicsNode&>(node);
            return drawGraphics(graphics, graphics.targetId(), state, ox, oy);
        }
        case RenderKindParticles:
            return drawParticles(static_cast<ParticleNode&>(node), state, ox, oy);
        case RenderKindBitmapList:
            return drawBitmapList(static_cast<BitmapListNode&>(node), state, ox, oy);
        case RenderKindMesh:
            return drawMesh(static_cast<MeshNode&>(node), state, ox, oy);
        case RenderKindContainer:
        case RenderKindArmatureDisplay:
            return drawChildren(static_cast<ContainerNode&>(node), state, ox, oy);
        case RenderKindSprite: {
            auto& sprite = static_cast<SpriteNode&>(node);
            int draws = 0;
            // A sprite's own paths are recorded before its children, so the children are drawn
            // over them; they are recorded under the sprite's id rather than the graphics'
            // targetId.
            if (!sprite.graphics().paths().empty()) {
                draws = drawGraphics(sprite.graphics(), sprite.id(), state, ox, oy);
            }
            return draws + drawChildren(sprite, state, ox, oy);
        }
        // Unknown render kinds record nothing and count no draws.
        default:
            return 0;
    }
}

int RenderWalk::drawChildren(ContainerNode& node, RenderState& state, float ox, float oy) {
    int draws = 0;
    // Read by index: the list is not expected to change during the walk, but a stale iterator
    // would be worse than a missed child.
    for (size_t i = 0; i < node.children().size(); ++i) {
        // The guard keeps the look-ahead index inside the list; the last four children get no
        // prefetch.
        if (i + kPrefetchAhead < node.children().size()) {
            prefetchNode(node.children()[i + kPrefetchAhead]);
        }
        draws += drawChild(*node.children()[i], state, ox, oy);
    }
    return draws;
}

int RenderWalk::drawChild(DisplayNode& child, RenderState& state, float ox, float oy) {
    // Alpha multiplies down the tree, while a child's tint replaces the parent's outright; the
    // no-tint value 0xFFFFFF keeps the parent's. The parent values are restored after the child
    // whether or not it drew.
    const float parentAlpha = state.alpha;
    const int32_t parentTint = state.tint;
    state.alpha = parentAlpha * child.alpha();
    if (child.tint() != 0xFFFFFF) {
        state.tint = child.tint();
    }
    const bool transformed = child.hasTransform();
    Matrix savedMatrix;
    float childX;
    float childY;
    // With a transform, the child's position goes into the matrix's tx, ty and only the anchor is
    // left as offset; without one, everything stays a plain offset. For example, x = 10, ox = 5
    // and anchor offset 2 give childX = 13.
    if (transformed) {
        savedMatrix = state.matrix;
        Matrix local = child.getMatrix();
        local.tx = child.x() + ox;
        local.ty = child.y() + oy;
        state.matrix = local.then(state.matrix);
        childX = -child.anchorOffsetX();
        childY = -child.anchorOffsetY();
    } else {
        childX = child.x() + ox - child.anchorOffsetX();
        childY = child.y() + oy - child.anchorOffsetY();
    }
    int draws = 0;
    // Hidden and fully transparent children, and those whose maskOwner() is true, record nothing,
    // though the state they changed is still restored below.
    if (child.visible() && child.alpha() > 0 && !child.maskOwner()) {
        // Filters are tried first, since drawWithFilters handles the mask and blend mode itself; a
        // mask that is off stage is ignored.
        if (child.filterCount() > 0 && !liveFilters(child).empty()) {
            draws = drawWithFilters(child, state, childX, childY);
        } else if (child.blendMode() != 0 || (child.mask() && child.mask()->onStage())) {
            draws = drawWithBlendOrMask(child, state, childX, childY);
        } else {
            // Plain children reset the blend mode to 0, so a mode set by an earlier sibling's
            // effect path does not carry over.
            m_renderer.setBlendMode(0);
            draws = walkOrClip(child, state, childX, childY);
        }
    }
    state.alpha = parentAlpha;
    state.tint = parentTint;
    if (transformed) {
        state.matrix = savedMatrix;
    }
    return draws;
}

int RenderWalk::walkOrClip(DisplayNode& node, RenderState& state, float ox, float oy) {
    return hasClipRect(node) ? drawClipped(node, state, ox, oy) : walk(node, state, ox, oy);
}

// ---- bitmaps ------------------------------------------------------------------------------------

void RenderWalk::checkSmoothing(BitmapDataEntry& entry, bool smoothing) {
    // The same entry asked for the same smoothing as last time returns at once, so a run of nodes
    // on one texture checks it only once.
    if (&entry == m_smoothedEntry && smoothing == m_smoothedAs) {
        return;
    }
    m_smoothedEntry = &entry;
    m_smoothedAs = smoothing;
    // The cast fails when the entry's texture is not a WebGLTexture, which covers a texture not
    // made yet.
    auto* texture = dynamic_cast<WebGLTexture*>(entry.texture());
    if (!texture) {
        // The texture is made, smooth, when this walk's commands run: until then the walk keeps
        // what its draws asked of it.
        auto [asked, added] = m_unmadeSmoothing.try_emplace(entry.id(), true);
        if (asked->second != smoothing) {
            asked->second = smoothing;
            m_renderer.writeSmoothing(entry.id(), smoothing);
        }
        return;
    }
    // A made texture records a command only when its smoothing actually changes.
    if (texture->smoothing() != smoothing) {
        texture->setSmoothing(smoothing);
        m_renderer.writeSmoothing(entry.id(), smoothing);
    }
}

void RenderWalk::drawPiece(BitmapDataEntry& entry, const Quad& q, bool rotated, RenderState& state) {
    if (entry.sourceKind() == BitmapSourceRenderTexture) {
        // A render texture holds its rows bottom up: the quad is flipped about its own middle.
        const Matrix saved = state.matrix;
        // The flip maps y to 2 * targetY + targetHeight - y, swapping the quad's top and bottom
        // edges. With targetY 10 and targetHeight 20, y = 10 goes to 30 and y = 30 goes to 10.
        const Matrix flip{1, 0, 0, -1, 0, 2 * q.targetY + q.targetHeight};
        // The drawing offset is folded into the matrix after the flip and zeroed for the quad, so
        // it is not applied twice; both are put back afterwards.
        state.matrix =
            flip.then(Matrix::translation(m_renderer.drawOffsetX, m_renderer.drawOffsetY)).then(saved);
        const float offsetX = m_renderer.drawOffsetX;
        const float offsetY = m_renderer.drawOffsetY;
        setDrawOffset(0, 0);
        m_renderer.drawQuad(rotated, q.sourceX, q.sourceY, q.sourceWidth, q.sourceHeight, q.targetX, q.targetY,
                            q.targetWidth, q.targetHeight, q.imageWidth, q.imageHeight);
        setDrawOffset(offsetX, offsetY);
        state.matrix = saved;
    } else {
        m_renderer.drawQuad(rotated, q.sourceX, q.sourceY, q.sourceWidth, q.sourceHeight, q.targetX, q.targetY,
                            q.targetWidth, q.targetHeight, q.imageWidth, q.imageHeight);
    }
    // Every quad is recorded as two triangles.
    m_renderer.writeDraw(entry.id(), 2, state.filter);
}

int RenderWalk::drawBitmap(BitmapNode& node, RenderState& state, float ox, float oy) {
    BitmapDataEntry* entry = node.bitmapEntry();
    if (!hasSource(entry)) {
        return 0;
    }
    setDrawOffset(ox, oy);
    checkSmoothing(*entry, node.smoothing());
    const TextureRegion& r = node.region();
    const bool rotated = r.rotated != 0;
    // A piece of w x h at (px, py): the region's top-left part that fits, unscaled.
    auto piece = [&](float w, float h, float px, float py) {
        const float sw = std::min(r.bitmapWidth, w - r.offsetX);
        const float sh = std::min(r.bitmapHeight, h - r.offsetY);
        if (sw > 0 && sh > 0) {
            drawPiece(*entry,
                      Quad{r.bitmapX, r.bitmapY, sw, sh, r.offsetX + px, r.offsetY + py, sw, sh, r.sourceWidth,
                           r.sourceHeight},
                      rotated, state);
        }
    };
    if (node.hasScale9Grid()) {
        // The nine-slice quads are rebuilt only when the node marks them dirty, then reused.
        if (node.quadsDirty()) {
            node.updateScale9Quads();
        }
        for (const Quad& quad : node.quads()) {
            drawPiece(*entry, quad, rotated, state);
        }
    } else {
        const float width = node.width();
        const float height = node.height();
        const float tw = r.textureWidth;
        const float th = r.textureHeight;
        if (node.fillMode() == BitmapNode::kFillClip) {
            piece(std::min(width, tw), std::min(height, th), 0, 0);
        } else if (node.fillMode() == BitmapNode::kFillRepeat) {
            // The tile count is width / tw times height / th. A 1000 x 1000 node with a 4 x 4
            // texture would need 62500 tiles, more than 16384, so only the warning is logged; a
            // zero-sized texture draws nothing without a warning.
            if (tw > 0 && th > 0 && width / tw * (height / th) <= kMostTiles) {
                for (float px = 0; px < width; px += tw) {
                    for (float py = 0; py < height; py += th) {
                        // The last tile in each row and column is cut to what is left of the node.
                        piece(std::min(tw, width - px), std::min(th, height - py), px, py);
                    }
                }
            } else if (tw > 0 && th > 0) {
                logMessage(LogWarning, "render walk: bitmap %d repeats its texture more than %d times", node.id(),
                           kMostTiles);
            }
        } else {
            // The default mode scales the region's offset and size by node size over texture size.
            // A width of 200 over tw 100 gives sx = 2, so bitmapWidth 80 becomes 160; a zero
            // texture size gives scale 0 and a zero-sized quad.
            const float sx = tw != 0 ? width / tw : 0;
            const float sy = th != 0 ? height / th : 0;
            drawPiece(*entry,
                      Quad{r.bitmapX, r.bitmapY, r.bitmapWidth, r.bitmapHeight, r.offsetX * sx, r.offsetY * sy,
                           r.bitmapWidth * sx, r.bitmapHeight * sy, r.sourceWidth, r.sourceHeight},
                      rotated, state);
        }
    }
    setDrawOffset(0, 0);
    // One draw is counted even when the repeat fill recorded no tile or every piece was skipped.
    return 1;
}

int RenderWalk::drawBitmapList(BitmapListNode& node, RenderState& state, float ox, float oy) {
    BitmapDataEntry* entry = node.bitmapEntry();
    if (!hasSource(entry)) {
        return 0;
    }
    setDrawOffset(ox, oy);
    // Smoothing is checked on the node's entry only, though each item is recorded with its own
    // bitmapDataId.
    checkSmoothing(*entry, node.smoothing());
    for (const DrawItem& item : node.items()) {
        const Quad& q = item.quad;
        m_renderer.drawQuad(false, q.sourceX, q.sourceY, q.sourceWidth, q.sourceHeight, q.targetX, q.targetY,
                            q.targetWidth, q.targetHeight, q.imageWidth, q.imageHeight);
        m_renderer.writeDraw(item.bitmapDataId, 2, state.filter);
    }
    setDrawOffset(0, 0);
    // One draw per item, matching the writeDraw calls above.
    return static_cast<int>(node.items().size());
}

int RenderWalk::drawMesh(MeshNode& node, RenderState& state, float ox, float oy) {
    if (node.meshDirty()) {
        node.update();
    }
    setDrawOffset(ox, oy);
    const bool rotated = node.region().rotated != 0;
    const int32_t triangles = static_cast<int32_t>(node.triangleCount());
    for (const DrawItem& item : node.items()) {
        // An item whose mesh the renderer rejects records no draw, yet it is still counted in the
        // returned total.
        if (m_renderer.drawMesh(node.uvs(), node.vertices(), node.indices(), rotated, item.quad)) {
            m_renderer.writeDraw(item.bitmapDataId, triangles, state.filter);
        }
    }
    setDrawOffset(0, 0);
    return static_cast<int>(node.items().size());
}

// ---- text, graphics and particles ---------------------------------------------------------------

int RenderWalk::drawText(TextNode& node, RenderState& state, float ox, float oy) {
    // The layout is rebuilt only when changed() is exactly 1; the flag is cleared further down,
    // once the text has been rasterised.
    if (node.changed() == 1) {
        node.updateLayout();
    }
    const Rect& rect = node.textRect();
    if (!(rect.width > 0 && rect.height > 0) || node.drawItems().empty()) {
        return 0;
    }
    // A raster in the shared atlas cannot be drawn through a filter: the filter samples its
    // neighbours there. The quad's texture coordinates need the raster's place, so it comes first.
    auto* slot = dynamic_cast<TextAtlasSlot*>(node.texture());
    // Rasterised again when the text changed, or when it sits in the atlas and a filter applies.
    // The slot is read again afterwards, since rasterising may move the text out of the atlas or
    // into a new place in it.
    if (node.changed() == 1 || (slot && state.filter)) {
        node.setHasRaster(m_renderer.rasteriseText(node, state.filter != nullptr));
        node.setChanged(0);
        slot = dynamic_cast<TextAtlasSlot*>(node.texture());
    }
    const float width = rect.width - rect.x;
    const float height = rect.height - rect.y;
    setDrawOffset(ox, oy);
    if (slot) {
        // An atlas raster is sampled from its own rectangle inside a square page of pageSize
        // pixels.
        const auto page = static_cast<float>(slot->pageSize());
        m_renderer.drawQuad(false, static_cast<float>(slot->rasterX()), static_cast<float>(slot->rasterY()),
                            static_cast<float>(slot->rasterWidth()), static_cast<float>(slot->rasterHeight()), rect.x,
                            rect.y, width, height, page, page);
    } else {
        drawFullQuad(rect.x, rect.y, width, height);
    }
    setDrawOffset(0, 0);
    // The text's draw command follows its quad, as the other leaf draws do.
    m_renderer.writeDrawText(node.id(), state.filter);
    return 1;
}

int RenderWalk::drawGraphics(GraphicsNode& graphics, int32_t targetId, RenderState& state, float ox, float oy) {
    const Rect& bounds = graphics.contentBounds();
    if (!(bounds.width > 0 && bounds.height > 0)) {
        return 0;
    }
    // The quad and the draw command are recorded before any rasterising. The raster is rebuilt
    // only when the graphics changed, and the flag is then cleared so later walks reuse it.
    setDrawOffset(ox, oy);
    drawFullQuad(bounds.x, bounds.y, bounds.width, bounds.height);
    setDrawOffset(0, 0);
    m_renderer.writeDrawGraphics(targetId, state.filter);
    if (graphics.changed()) {
        graphics.setHasRaster(m_renderer.rasteriseGraphics(graphics));
        graphics.setChanged(false);
    }
    return 1;
}

int RenderWalk::drawParticles(ParticleNode& node, RenderState& state, float ox, float oy) {
    BitmapDataEntry* entry = node.bitmapEntry();
    if (!hasSource(entry)) {
        return 0;
    }
    // Particles always ask for smoothing, whatever the node says.
    checkSmoothing(*entry, true);
    const TextureRegion& r = node.region();
    // The quad is rounded up to whole pixels, so a 7.2-pixel-wide region is stretched over 8.
    const float width = std::ceil(r.bitmapWidth);
    const float height = std::ceil(r.bitmapHeight);
    const Matrix saved = state.matrix;
    const float savedAlpha = state.alpha;
    for (const Particle& particle : node.particles()) {
        // ox, oy go into each particle's matrix rather than the drawing offset, which stays as it
        // is. The node's matrix and alpha are restored after the loop, and the node counts as one
        // draw however many particles it has.
        Matrix m = particle.drawingMatrix(width, height);
        m.tx += ox;
        m.ty += oy;
        state.matrix = m.then(saved);
        // The node's own alpha (and its parents') still applies to each particle.
        state.alpha = savedAlpha * particle.alpha;
        m_renderer.drawQuad(r.rotated != 0, r.bitmapX, r.bitmapY, r.bitmapWidth, r.bitmapHeight, 0, 0, width,
                            height, r.sourceWidth, r.sourceHeight);
        m_renderer.writeDraw(entry->id(), 2, state.filter);
    }
    state.matrix = saved;
    state.alpha = savedAlpha;
    return 1;
}

}  // namespace tavix
