#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/DisplayNode.h"
#include "runtime/render/displaylist/GraphicsPath.h"

#include <memory>
#include <vector>

namespace tavix {

// Vector drawing of the game's engine (node type 8, or the graphics of a sprite): the paths in
// drawing order and a pixel-aligned box of everything drawn. The render walk rasterises the paths
// into the node's texture when they changed.
class GraphicsNode final : public DisplayNode {
public:
    // A graphics that belongs to another node and stays out of the node table.
    struct Owned {};
    static constexpr Owned kOwned{};

    GraphicsNode();
    explicit GraphicsNode(Owned);
    ~GraphicsNode() override;

    // The id under which the renderer finds this graphics: its own, or its sprite's.
    int32_t targetId() const { return m_targetId; }
    void setTargetId(int32_t id) { m_targetId = id; }
    const std::vector<std::unique_ptr<GraphicsPath>>& paths() const { return m_paths; }
    const Rect& contentBounds() const { return m_bounds; }
    // A text field's decorations cover its whole rasterised area, whatever they draw.
    void setContentBounds(const Rect& bounds) { m_bounds = bounds; }
    bool changed() const { return m_changed; }
    void setChanged(bool value) { m_changed = value; }
    bool hasRaster() const { return m_hasRaster; }
    void setHasRaster(bool value) { m_hasRaster = value; }
    CoreObject* texture() const { return m_texture.get(); }
    void setTexture(ObjectRef<CoreObject> texture) { m_texture = std::move(texture); }
    // Command 148: the next render rasterises again.
    void dispose();
    int32_t strokeTopLeft() const { return m_strokeTopLeft; }
    int32_t strokeBottomRight() const { return m_strokeBottomRight; }

    void beginFill(int32_t colour, float alpha);
    void beginGradientFill(GraphicsPath::Gradient gradient);
    void endFill() { m_fillPath = nullptr; }
    void lineStyle(int32_t thickness, int32_t colour, float alpha);
    void drawRect(float x, float y, float width, float height);
    void drawRoundRect(float x, float y, float width, float height, float ellipseWidth, float ellipseHeight);
    void drawCircle(float x, float y, float radius);
    void drawEllipse(float x, float y, float width, float height);
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float controlX, float controlY, float anchorX, float anchorY);
    void cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float anchorX, float anchorY);
    void drawArc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise);
    // Deletes every path; the extent and the last position stay.
    void clear();

    void measureContentBounds(Rect& rect) override { rect = m_bounds; }

private:
    // Adds a fill before the current stroke (so the stroke stays on top), else at the end.
    void placeFill(GraphicsPath path);
    template <class Op>
    void onPaths(Op op);
    void contentChanged();
    void extendX(float x);
    void extendY(float y);
    void extend(float x, float y);
    void updatePosition(float x, float y);
    void arcBounds(float x, float y, float radius, float start, float end);
    void refreshBounds();

    int32_t m_targetId = 0;
    Rect m_bounds;
    bool m_hasRaster = true;
    bool m_changed = false;
    bool m_includeLastPosition = true;
    ObjectRef<CoreObject> m_texture;
    GraphicsPath* m_fillPath = nullptr;
    GraphicsPath* m_strokePath = nullptr;
    float m_lastX = 0;
    float m_lastY = 0;
    float m_minX = 4096;
    float m_minY = 4096;
    float m_maxX = -4096;
    float m_maxY = -4096;
    int32_t m_strokeTopLeft = 0;
    int32_t m_strokeBottomRight = 0;
    std::vector<std::unique_ptr<GraphicsPath>> m_paths;
};

}  // namespace tavix
