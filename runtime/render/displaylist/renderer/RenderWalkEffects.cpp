// The render walk's multi-pass effects: cached bitmaps, filters, blend modes and mask nodes, clip
// rectangles through the scissor or the stencil.
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/RenderBuffer.h"
#include "runtime/render/displaylist/renderer/CoverageClips.h"
#include "runtime/render/displaylist/renderer/RenderWalk.h"
#include "runtime/render/displaylist/renderer/Renderer.h"

#include <algorithm>
#include <memory>

namespace tavix {

namespace {

// A node's cached bitmap: the target state it was drawn into.
struct TargetCache final : NodeCache {
    // Owned by the cache. Its bufferId is copied into renderBufferId, which drawCached looks up to
    // tell whether the buffer still exists.
    std::unique_ptr<RenderState> target;
};

// What the blend and mask path clips to: the scroll rectangle when it has both sides, else the
// mask rectangle.
Rect clipRectOf(const DisplayNode& node) {
    const Rect& scroll = node.scrollRect();
    // A scroll rectangle needs both sides positive to be used; otherwise the mask rectangle is
    // returned even when it is empty, and the callers then do not clip.
    return scroll.width > 0 && scroll.height > 0 ? scroll : node.maskRect();
}

// Only a container or armature with at least one child counts. Such a node takes the off-screen
// path in drawWithFilters and drawWithBlendOrMask, so its children are combined before the effect
// applies; a leaf or an empty container draws straight into the current target.
bool isGroup(const DisplayNode& node) {
    const bool container =
        node.renderKind() == RenderKindContainer || node.renderKind() == RenderKindArmatureDisplay;
    return container && !static_cast<const ContainerNode&>(node).children().empty();
}

// The matrix that draws a target's texture (rows bottom up) upright over `height` pixels.
Matrix flip(float height) {
    // Maps y to height - y: with height 100, y = 0 goes to 100 and y = 100 goes to 0.
    return Matrix{1, 0, 0, -1, 0, height};
}

}  // namespace

int RenderWalk::drawCached(DisplayNode& node, RenderState& state, float ox, float oy) {
    Rect bounds;
    node.measureBounds(bounds);
    auto* cache = dynamic_cast<TargetCache*>(node.cache());
    // The renderer may have gone (and its buffers with it) since the cache was made.
    if (cache && !DisplayTables::renderBuffer(cache->renderBufferId)) {
        node.releaseCache();
        cache = nullptr;
    }
    int draws = 0;
    // The content is drawn again only when the node is dirty or has no usable cache; otherwise the
    // stored target is simply composited.
    if (node.dirty() || !cache) {
        RenderState* target;
        if (cache) {
            target = cache->target.get();
            if (target->width != bounds.width || target->height != bounds.height) {
                // A zero side becomes 1, so a node that measures 0 wide still gets a 1-pixel-wide
                // target.
                target->width = bounds.width == 0 ? 1 : bounds.width;
                target->height = bounds.height == 0 ? 1 : bounds.height;
                m_renderer.writeResizeBuffer(target->bufferId, target->width, target->height);
            }
            // Through useTarget, so no scissor or stencil of the caller's target clips the cache.
            m_renderer.useTarget(*target);
            m_renderer.writeClear();
        } else {
            auto fresh = std::make_unique<TargetCache>();
            fresh->target = m_renderer.newTarget(bounds.width, bounds.height);
            fresh->renderBufferId = fresh->target->bufferId;
            target = fresh->target.get();
            cache = fresh.get();
            node.setCache(std::move(fresh));
        }
        // The cache drops the caller's matrix: its content is drawn in the node's own space, and
        // the -bounds offsets put the bounds' top-left corner at the target's origin.
        target->matrix = flip(target->height);
        walkContent(node, *target, -bounds.x, -bounds.y);
        // Back on the caller's target before the composite below; the content's own draws count as
        // a single draw.
        m_renderer.useTarget(state);
        ++draws;
    }
    RenderState& cached = *cache->target;
    // The composite goes back to where the bounds lie: the caller's offset plus the bounds'
    // top-left corner.
    setDrawOffset(ox + bounds.x, oy + bounds.y);
    drawFullQuad(0, 0, cached.width, cached.height);
    setDrawOffset(0, 0);
    m_renderer.writeDrawBuffer(cached.bufferId, state.filter);
    node.clearDirty();
    // Two draws when the cache was redrawn, one when it was only composited.
    return draws + 1;
}

int RenderWalk::drawWithFilters(DisplayNode& node, RenderState& state, float ox, float oy) {
    const std::vector<FilterRecord*> filters = liveFilters(node);
    // drawChild calls this only after liveFilters(child) was found non-empty, so front() has an
    // element.
    const FilterRecord& only = *filters.front();
    // A lone colour transform, or a custom filter without padding, on a leaf with no mask is
    // applied to the node's own draws through state.filter, with no off-screen target; the
    // previous filter is restored afterwards.
    if (!node.mask() && !isGroup(node) && filters.size() == 1 &&
        (only.filterType() == FilterTypeColorTransform ||
         (only.filterType() == FilterTypeCustom && !only.hasPadding()))) {
        m_renderer.setBlendMode(node.blendMode());
        FilterRecord* previous = state.filter;
        state.filter = filters.front();
        const int draws = walkOrClip(node, state, ox, oy);
        state.filter = previous;
        return draws;
    }
    Rect bounds;
    node.measureBounds(bounds);
    if (!(bounds.width > 0 && bounds.height > 0)) {
        return 0;
    }
    std::unique_ptr<RenderState> first = m_renderer.newTarget(bounds.width, bounds.height);
    // A masked node is first masked into the off-screen target; any other node is walked into it,
    // its clip rectangle included.
    int draws = node.mask() ? drawWithBlendOrMask(node, *first, -bounds.x, -bounds.y)
                            : walkOrClip(node, *first, -bounds.x, -bounds.y);
    // If nothing was drawn, the caller's target is restored and no filter pass is recorded.
    if (draws == 0) {
        m_renderer.useTarget(state);
        m_renderer.freeTarget(std::move(first));
        return 0;
    }
    m_renderer.setBlendMode(node.blendMode());
    const float offsetX = m_renderer.drawOffsetX;
    const float offsetY = m_renderer.drawOffsetY;
    // The filter passes draw whole targets at 0,0, so the caller's offset is saved and zeroed,
    // then put back at the end.
    setDrawOffset(0, 0);
    // Each filter but the last draws the previous target into a new one.
    std::unique_ptr<RenderState> last;
    RenderState* previous = first.get();
    // Each filter but the last draws the previous target into a new one, and at most two
    // intermediate targets are held at a time. With three filters: first goes into A through
    // filter 0, A goes into B through filter 1, and B goes to the caller through filter 2; A is
    // freed once B exists.
    for (size_t i = 0; i + 1 < filters.size(); ++i) {
        std::unique_ptr<RenderState> next = m_renderer.newTarget(bounds.width, bounds.height);
        next->matrix = flip(next->height);
        drawFullQuad(0, 0, previous->width, previous->height);
        m_renderer.writeDrawBuffer(previous->bufferId, filters[i]);
        ++draws;
        if (last) {
            m_renderer.freeTarget(std::move(last));
        }
        last = std::move(next);
        previous = last.get();
    }
    m_renderer.useTarget(state);
    const Matrix saved = state.matrix;
    // The last pass flips the target upright, moves it to the bounds' place plus the caller's
    // offset, and then applies the caller's matrix.
    state.matrix = flip(previous->height).then(Matrix::translation(bounds.x + ox, bounds.y + oy)).then(saved);
    drawFullQuad(0, 0, previous->width, previous->height);
    m_renderer.writeDrawBuffer(previous->bufferId, filters.back());
    ++draws;
    state.matrix = saved;
    setDrawOffset(offsetX, offsetY);
    m_renderer.freeTarget(std::move(last));
    m_renderer.freeTarget(std::move(first));
    return draws;
}

int RenderWalk::drawWithBlendOrMask(DisplayNode& node, RenderState& state, float ox, float oy) {
    const Rect clip = clipRectOf(node);
    const bool clips = clip.width > 0 && clip.height > 0;
    DisplayNode* mask = node.mask();
    if (mask) {
        const Matrix& m = mask->getMatrix();
        // A mask whose matrix has a zero column squashes it to nothing, so the masked node draws
        // nothing and records no draw.
        if ((m.a == 0 && m.b == 0) || (m.c == 0 && m.d == 0)) {
            return 0;
        }
    }
    // A leaf with no mask needs no off-screen target: its clip rectangle goes on the stencil and
    // it is drawn straight into the current target with its blend mode.
    if (!mask && !isGroup(node)) {
        if (clips) {
            pushStencilRect(clip.x + ox, clip.y + oy, clip.width, clip.height);
        }
        m_renderer.setBlendMode(node.blendMode());
        const int draws = walk(node, state, ox, oy);
        if (clips) {
            popStencilRect(clip.x + ox, clip.y + oy, clip.width, clip.height);
        }
        return draws;
    }
    Rect bounds;
    node.measureBounds(bounds);
    if (!(bounds.width > 0 && bounds.height > 0)) {
        return 0;
    }
    std::unique_ptr<RenderState> content = m_renderer.newTarget(bounds.width, bounds.height);
    int draws = walk(node, *content, -bounds.x, -bounds.y);
    if (mask) {
        std::unique_ptr<RenderState> shape = m_renderer.newTarget(bounds.width, bounds.height);
        // The mask is placed relative to the masked node, then shifted by -bounds, so that both
        // land in the same target space.
        Matrix relative = mask->getConcatenatedMatrix();
        mask->getMatrixRelativeTo(node, relative);
        shape->matrix = relative.then(Matrix::translation(-bounds.x, -bounds.y));
        walk(*mask, *shape, 0, 0);
        // The content keeps its pixels where the mask has alpha.
        content->matrix = flip(content->height);
        m_renderer.useTarget(*content);
        // Blend mode 3 draws the mask's target over the content; the mask's own draws are not
        // counted.
        m_renderer.setBlendMode(3);
        drawFullQuad(0, 0, shape->width, shape->height);
        m_renderer.writeDrawBuffer(shape->bufferId, nullptr);
        m_renderer.freeTarget(std::move(shape));
    }
    m_renderer.useTarget(state);
    // When the content recorded nothing, no composite is made, though the mask was still drawn and
    // is freed.
    if (draws > 0) {
        m_renderer.setBlendMode(node.blendMode());
        if (clips) {
            pushStencilRect(clip.x + ox, clip.y + oy, clip.width, clip.height);
        }
        const Matrix saved = state.matrix;
        // Flip and placement in one matrix. With bounds (5, 10, 40, 20) and ox = oy = 0, y = 0
        // maps to 30 and y = 20 maps to 10, so the target lands upright over the bounds.
        state.matrix = Matrix{1, 0, 0, -1, bounds.x + ox, bounds.y + oy + bounds.height}.then(saved);
        drawFullQuad(0, 0, content->width, content->height);
        m_renderer.writeDrawBuffer(content->bufferId, state.filter);
        state.matrix = saved;
        ++draws;
        if (clips) {
            popStencilRect(clip.x + ox, clip.y + oy, clip.width, clip.height);
        }
    }
    m_renderer.freeTarget(std::move(content));
    return draws;
}

int RenderWalk::drawClipped(DisplayNode& node, RenderState& state, float ox, float oy) {
    const Rect& scroll = node.scrollRect();
    const bool scrolls = scroll.width > 0 && scroll.height > 0;
    const Rect rect = scrolls ? scroll : node.maskRect();
    if (!(rect.width > 0 && rect.height > 0)) {
        return 0;
    }
    // A scroll rectangle moves the content by its own top-left corner, so the clip sits at the
    // caller's offset. For example, a scroll rectangle at x = 30 with ox = 10 gives ox = -20, and
    // the clip then starts at x = 10.
    if (scrolls) {
        ox -= rect.x;
        oy -= rect.y;
    }
    // Only scale and translation are used to map the corners, which holds only when b and c are 0;
    // the next test sends every other case to the stencil.
    const Matrix& m = state.matrix;
    const float x0 = (rect.x + ox) * m.a + m.tx;
    const float x1 = (rect.x + ox + rect.width) * m.a + m.tx;
    const float y0 = (rect.y + oy) * m.d + m.ty;
    const float y1 = (rect.y + oy + rect.height) * m.d + m.ty;
    // The scissor keeps whole pixels: a rectangle whose edges cross pixels goes the way that
    // covers them in part.
    if (state.inScissor || m.b != 0 || m.c != 0 ||
        !CoverageClips::onPixelGrid({x0, y0, x1, y0, x1, y1, x0, y1})) {
        pushStencilRect(rect.x + ox, rect.y + oy, rect.width, rect.height);
        const int draws = walk(node, state, ox, oy);
        popStencilRect(rect.x + ox, rect.y + oy, rect.width, rect.height);
        return draws;
    }
    const float left = std::min(x0, x1);
    const float right = std::max(x0, x1);
    const float top = std::min(y0, y1);
    const float bottom = std::max(y0, y1);
    if (!state.scissorOn) {
        // The scissor rectangle is recorded with its y as -bottom, both in the state and in the
        // command.
        state.scissor = Rect{left, -bottom, right - left, bottom - top};
    }
    state.scissorOn = true;
    m_renderer.writeScissorOn(left, -bottom, right - left, bottom - top);
    state.inScissor = true;
    const int draws = walk(node, state, ox, oy);
    // Turned off and cleared rather than restored: a clip nested inside finds inScissor set and
    // uses the stencil, so no outer scissor needs to be put back.
    state.scissorOn = false;
    state.scissor = Rect{};
    m_renderer.writeScissorOff();
    state.inScissor = false;
    return draws;
}

void RenderWalk::pushStencilRect(float x, float y, float width, float height) {
    // The stencil depth lives on the renderer's current target, not on any state the walk passes
    // around.
    RenderState& state = m_renderer.state();
    // Only the first push turns the stencil on and clears buffers. The post-increment gives the
    // first rectangle level 0, the next level 1, and so on.
    if (state.stencilDepth == 0) {
        state.stencilOn = true;
        m_renderer.writeStencilOn();
        m_renderer.writeClearBuffers(false, false, true);
    }
    const int32_t depth = state.stencilDepth++;
    m_renderer.drawQuad(false, 0, 0, width, height, x, y, width, height, width, height);
    m_renderer.writePushMask(depth);
}

void RenderWalk::popStencilRect(float x, float y, float width, float height) {
    RenderState& state = m_renderer.state();
    // A pop with nothing pushed does nothing, so the depth never goes below 0.
    if (state.stencilDepth <= 0) {
        return;
    }
    const int32_t depth = --state.stencilDepth;
    // The last pop turns the stencil off without drawing the rectangle. After two pushes (depth
    // 2), the first pop draws the rectangle with writePopMask(1) and the second turns the stencil
    // off.
    if (depth == 0) {
        state.stencilOn = false;
        m_renderer.writeStencilOff();
        return;
    }
    m_renderer.drawQuad(false, 0, 0, width, height, x, y, width, height, width, height);
    m_renderer.writePopMask(depth);
}

}  // namespace tavix
