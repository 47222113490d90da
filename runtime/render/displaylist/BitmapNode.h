#pragma once

#include "runtime/render/displaylist/BitmapDataRef.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <vector>

namespace tavix {

// One texture region drawn stretched, repeated, clipped or cut into nine slices (node type 1).
// While on stage it is one of its bitmap data's users.
class BitmapNode final : public DisplayNode {
public:
    static constexpr int32_t kFillStretch = 0;
    static constexpr int32_t kFillRepeat = 1;
    static constexpr int32_t kFillClip = 2;

    BitmapNode();
    ~BitmapNode() override;

    BitmapDataEntry* bitmapEntry() const { return m_bitmapData.entry(); }
    BitmapDataHolder* bitmapHolder() const { return m_bitmapData.holder(); }
    // Command 168: takes the holder (null for none), moving the stage registration along.
    void setTexture(BitmapDataHolder* holder);

    const TextureRegion& region() const { return m_region; }
    bool hasRegion() const { return m_hasRegion; }
    void setRegion(const TextureRegion& region) {
        m_region = region;
        m_hasRegion = true;
    }
    bool hasScale9Grid() const { return m_hasScale9Grid; }
    const Rect& scale9Grid() const { return m_scale9Grid; }
    // A negative width or height turns the grid off.
    void setScale9Grid(const Rect& grid);
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool value) { m_smoothing = value; }
    int32_t fillMode() const { return m_fillMode; }
    void setFillMode(int32_t mode);

    bool quadsDirty() const { return m_quadsDirty; }
    const std::vector<Quad>& quads() const { return m_quads; }
    // The nine-slice quads for the node's size (or one stretched quad when the size is smaller
    // than the fixed borders).
    void updateScale9Quads();

    float width() const override;
    float height() const override;
    void setWidth(float value) override;
    void setHeight(float value) override;
    void measureContentBounds(Rect& rect) override { rect = Rect{0, 0, width(), height()}; }

protected:
    void didEnterStage() override;
    void didLeaveStage() override;

private:
    BitmapDataRef m_bitmapData;
    TextureRegion m_region;
    bool m_hasRegion = false;
    Rect m_scale9Grid;
    bool m_hasScale9Grid = false;
    bool m_smoothing = true;
    bool m_quadsDirty = true;
    int32_t m_fillMode = kFillStretch;
    std::vector<Quad> m_quads;
};

}  // namespace tavix
