/*
 * Implements a bitmap node. It keeps its bitmap data's user registration in step with being on
 * stage. When its width or height is -1, it reports the natural size of its texture region. For a
 * scale-nine grid, it cuts the region into up to nine quads. Setters that change the texture, the
 * grid or the size set m_quadsDirty, so updateScale9Quads rebuilds the quads.
 */
#include "runtime/render/displaylist/BitmapNode.h"

#include "runtime/render/displaylist/DisplayList.h"

namespace tavix {

BitmapNode::BitmapNode() : DisplayNode(RenderKindBitmap) {
    // -1 selects the region's natural size in width() and height() through sizeOrNatural.
    m_width = -1;
    m_height = -1;
}

BitmapNode::~BitmapNode() {
    // Drops this node from its bitmap data's user list, so the entry never keeps the id of a
    // destroyed node.
    if (onStage()) {
        didLeaveStage();
    }
}

void BitmapNode::didEnterStage() {
    DisplayList* list = DisplayList::current();
    // With no current list or no bitmap data there is nothing to register; the entry id ties this
    // node's id to the data.
    if (list && bitmapEntry()) {
        list->addBitmapDataUser(id(), m_bitmapData.entryId());
    }
}

void BitmapNode::didLeaveStage() {
    DisplayList* list = DisplayList::current();
    if (list && bitmapEntry()) {
        list->removeBitmapDataUser(id(), m_bitmapData.entryId());
    }
}

void BitmapNode::setTexture(BitmapDataHolder* holder) {
    // The old entry's registration is removed before the holder changes and the new one is added
    // after, so each call looks up the entry it belongs to. Passing the same holder only marks the
    // node changed.
    if (holder != m_bitmapData.holder()) {
        if (onStage()) {
            didLeaveStage();
        }
        m_bitmapData.reset(holder);
        if (onStage()) {
            didEnterStage();
        }
    }
    markDirty(true);
    m_quadsDirty = true;
}

void BitmapNode::setScale9Grid(const Rect& grid) {
    if (grid.width < 0 || grid.height < 0) {
        m_hasScale9Grid = false;
    } else {
        m_hasScale9Grid = true;
        m_scale9Grid = grid;
    }
    markDirty(true);
    m_quadsDirty = true;
}

void BitmapNode::setFillMode(int32_t mode) {
    m_fillMode = mode;
    markDirty(false);
}

float BitmapNode::width() const {
    return sizeOrNatural(m_width, bitmapEntry() != nullptr, m_region.textureWidth);
}

float BitmapNode::height() const {
    return sizeOrNatural(m_height, bitmapEntry() != nullptr, m_region.textureHeight);
}

void BitmapNode::setWidth(float value) {
    DisplayNode::setWidth(value);
    m_quadsDirty = true;
}

void BitmapNode::setHeight(float value) {
    DisplayNode::setHeight(value);
    m_quadsDirty = true;
}

// Three columns and three rows: the fixed left/top border, the stretched middle (one texture
// pixel when the grid has no size) and the fixed right/bottom border. Empty rows and columns are
// left out.
void BitmapNode::updateScale9Quads() {
    m_quads.clear();
    m_quads.reserve(9);
    const TextureRegion& r = m_region;
    const float bw = r.bitmapWidth;
    const float bh = r.bitmapHeight;
    // The drawn area is the node size minus the region's trimmed padding: width 100, textureWidth
    // 40 and bitmapWidth 36 give destW 96.
    const float destW = width() - (r.textureWidth - bw);
    const float destH = height() - (r.textureHeight - bh);
    // The fixed left and top borders are measured from the region's offset, so the grid is in the
    // untrimmed texture's coordinates.
    const float targetW0 = m_scale9Grid.x - r.offsetX;
    const float targetH0 = m_scale9Grid.y - r.offsetY;
    float sourceW0 = targetW0;
    float sourceH0 = targetH0;
    float sourceH1 = m_scale9Grid.height;
    // A zero-height grid takes one texture row as the middle; when the top border already covers
    // the whole bitmap, it gives that row up to the middle.
    if (m_scale9Grid.height == 0) {
        sourceH1 = 1;
        if (sourceH0 >= bh) {
            sourceH0 -= 1;
        }
    }
    float sourceW1 = m_scale9Grid.width;
    if (m_scale9Grid.width == 0) {
        sourceW1 = 1;
        if (sourceW0 >= bw) {
            sourceW0 -= 1;
        }
    }
    const float sourceW2 = bw - sourceW0 - sourceW1;
    const float sourceH2 = bh - sourceH0 - sourceH1;
    const float targetW2 = sourceW2;
    const float targetH2 = sourceH2;
    // When the fixed borders do not fit the drawn area, the whole bitmap is drawn as one stretched
    // quad instead.
    if (sourceW0 + sourceW2 > destW || sourceH0 + sourceH2 > destH) {
        m_quads.push_back(Quad{r.bitmapX, r.bitmapY, bw, bh, r.offsetX, r.offsetY, destW, destH,
                               r.sourceWidth, r.sourceHeight});
        return;
    }
    const float sourceX[3] = {r.bitmapX, r.bitmapX + sourceW0, r.bitmapX + sourceW0 + sourceW1};
    // The right column starts at destW minus its width, so the border keeps its size: destW 96,
    // left 10 and right 8 give columns at 0, 10 and 88, 78 wide in the middle (offsetX 0).
    const float targetX[3] = {r.offsetX, r.offsetX + targetW0, r.offsetX + destW - targetW2};
    const float sourceW[3] = {sourceW0, sourceW1, sourceW2};
    const float targetW[3] = {targetW0, destW - targetW0 - targetW2, targetW2};
    const float sourceY[3] = {r.bitmapY, r.bitmapY + sourceH0, r.bitmapY + sourceH0 + sourceH1};
    const float targetY[3] = {r.offsetY, r.offsetY + targetH0, r.offsetY + destH - targetH2};
    const float sourceH[3] = {sourceH0, sourceH1, sourceH2};
    const float targetH[3] = {targetH0, destH - targetH0 - targetH2, targetH2};
    for (int row = 0; row < 3; ++row) {
        // The negated test also skips NaN sizes.
        if (!(sourceH[row] > 0)) {
            continue;
        }
        for (int column = 0; column < 3; ++column) {
            if (!(sourceW[column] > 0)) {
                continue;
            }
            m_quads.push_back(Quad{sourceX[column], sourceY[row], sourceW[column], sourceH[row],
                                   targetX[column], targetY[row], targetW[column], targetH[row],
                                   r.sourceWidth, r.sourceHeight});
        }
    }
    // Only the nine-slice path clears the flag; the single-quad fallback returns with it still
    // set.
    m_quadsDirty = false;
}

}  // namespace tavix
