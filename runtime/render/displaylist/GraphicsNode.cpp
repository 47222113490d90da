/*
 * Records a script's vector drawing calls as fill and stroke paths and keeps a whole-pixel box of
 * everything drawn. Each drawing call goes to the current fill path and the current stroke path
 * alike, both owned by m_paths in drawing order. Each call then grows the box through
 * updatePosition and extend, which pad every point by the stroke's widths. The pen position left
 * by each call is where a later fill, stroke or arc begins, and contentChanged flags the node so
 * the render walk rasterises again.
 */
#include "runtime/render/displaylist/GraphicsNode.h"

#include <algorithm>
#include <cmath>

namespace tavix {

namespace {

constexpr float kGraphicsNodeTwoPi = 6.2831855f;
constexpr double kTwoPiDouble = 6.283185307179586;
constexpr double kGraphicsNodeHalfPi = 1.5707963705062866;  // the float π/2

}  // namespace

GraphicsNode::GraphicsNode() : DisplayNode(RenderKindGraphics) {
    // A standalone graphics is found under its own id; the owned constructor leaves the target id
    // at 0 until setTargetId.
    m_targetId = id();
}

GraphicsNode::GraphicsNode(Owned) : DisplayNode(RenderKindGraphics, false) {}

GraphicsNode::~GraphicsNode() {
    m_fillPath = nullptr;
    m_strokePath = nullptr;
}

void GraphicsNode::dispose() {
    m_changed = true;
    m_texture.reset();
}

template <class Op>
void GraphicsNode::onPaths(Op op) {
    if (m_fillPath) {
        op(*m_fillPath);
    }
    if (m_strokePath) {
        op(*m_strokePath);
    }
}

void GraphicsNode::contentChanged() {
    m_changed = true;
    markDirty(true);
}

void GraphicsNode::placeFill(GraphicsPath path) {
    auto owned = std::make_unique<GraphicsPath>(std::move(path));
    GraphicsPath* added = owned.get();
    // Searched from the back for the current stroke; with no current stroke the fill goes at the
    // end.
    auto at = m_paths.end();
    if (m_strokePath) {
        for (auto it = m_paths.end(); it != m_paths.begin();) {
            --it;
            if (it->get() == m_strokePath) {
                at = it;
                break;
            }
        }
    }
    m_paths.insert(at, std::move(owned));
    m_fillPath = added;
    // A fill that is not the only path begins with a move to the pen position; the first path of
    // an empty node begins without one.
    if (m_paths.size() >= 2) {
        added->moveTo(m_lastX, m_lastY);
    }
}

void GraphicsNode::beginFill(int32_t colour, float alpha) {
    placeFill(GraphicsPath::fill(packColour(colour, alpha)));
}

void GraphicsNode::beginGradientFill(GraphicsPath::Gradient gradient) {
    placeFill(GraphicsPath::gradientFill(std::move(gradient)));
}

void GraphicsNode::lineStyle(int32_t thickness, int32_t colour, float alpha) {
    // Zero or negative thickness ends the stroke: later calls reach only the fill, the old stroke
    // path stays in m_paths, and points are no longer padded.
    if (thickness <= 0) {
        m_strokePath = nullptr;
        m_strokeTopLeft = 0;
        m_strokeBottomRight = 0;
        return;
    }
    // Padding around each point: thickness 1 pads 0 before and 1 after, 3 pads 1 and 2, and any
    // other thickness pads half of it rounded up on both sides, so 2 gives 1 and 1 and 5 gives 3
    // and 3.
    if (thickness == 1) {
        m_strokeTopLeft = 0;
        m_strokeBottomRight = 1;
    } else if (thickness == 3) {
        m_strokeTopLeft = 1;
        m_strokeBottomRight = 2;
    } else {
        m_strokeTopLeft = m_strokeBottomRight = static_cast<int32_t>(std::ceil(thickness * 0.5));
    }
    // Each call adds a new stroke path at the end, above every fill, starting at the pen position.
    m_paths.push_back(
        std::make_unique<GraphicsPath>(GraphicsPath::stroke(thickness, packColour(colour, alpha))));
    m_strokePath = m_paths.back().get();
    m_strokePath->moveTo(m_lastX, m_lastY);
}

void GraphicsNode::drawRect(float x, float y, float width, float height) {
    onPaths([&](GraphicsPath& path) {
        path.moveTo(x, y);
        path.lineTo(x + width, y);
        path.lineTo(x + width, y + height);
        path.lineTo(x, y + height);
        path.lineTo(x, y);
    });
    // The far corner is added here and the origin corner through updatePosition, which also leaves
    // the pen at (x, y).
    extend(x + width, y + height);
    updatePosition(x, y);
    contentChanged();
}

void GraphicsNode::drawRoundRect(float x, float y, float width, float height, float ellipseWidth,
                                 float ellipseHeight) {
    float rx = ellipseWidth * 0.5f;
    float ry = ellipseHeight == -1 ? rx : ellipseHeight * 0.5f;
    const float right = x + width;
    const float bottom = y + height;
    onPaths([&](GraphicsPath& path) {
        if (rx < 0 || ry < 0) {
            path.moveTo(x, y);
            path.lineTo(right, y);
            path.lineTo(right, bottom);
            path.lineTo(x, bottom);
            path.lineTo(x, y);
            return;
        }
        const float hx = std::min(rx, width / 2);
        const float hy = std::min(ry, height / 2);
        // Radii clamped to the half sizes make a full ellipse: 100×50 with 200×100 corners gives
        // hx 50 and hy 25, so one arc.
        if (hx == width / 2 && hy == height / 2) {
            path.arc(x + hx, y + hy, hx, hy, 0, kGraphicsNodeTwoPi, false);
            return;
        }
        // Otherwise the outline starts on the right edge just above the bottom corner and goes
        // round all four corners, each a quadratic curve with the corner itself as control point.
        path.moveTo(right, bottom - hy);
        path.curveTo(right, bottom, right - hx, bottom);
        path.lineTo(x + hx, bottom);
        path.curveTo(x, bottom, x, bottom - hy);
        path.lineTo(x, y + hy);
        path.curveTo(x, y, x + hx, y);
        path.lineTo(right - hx, y);
        path.curveTo(right, y, right, y + hy);
        path.lineTo(right, bottom - hy);
    });
    // The pen ends on the right edge, half the ellipse height above the bottom, or half the
    // ellipse width when the height is 0; these are the unclamped values.
    const float extentRadiusY = ellipseHeight != 0 ? ellipseHeight * 0.5f : ellipseWidth * 0.5f;
    extend(x, y);
    extend(right, bottom);
    updatePosition(right, bottom - extentRadiusY);
    contentChanged();
}

void GraphicsNode::drawCircle(float x, float y, float radius) {
    onPaths([&](GraphicsPath& path) { path.arc(x, y, radius, radius, 0, kGraphicsNodeTwoPi, false); });
    // The box reaches one pixel past the radius before and two after: centre (10, 10) with radius
    // 5 gives 4 to 17 on both axes, before stroke padding.
    extend(x - radius - 1, y - radius - 1);
    extend(x + radius + 2, y + radius + 2);
    updatePosition(x + radius, y);
    contentChanged();
}

void GraphicsNode::drawEllipse(float x, float y, float width, float height) {
    onPaths([&](GraphicsPath& path) {
        path.arc(x + width / 2, y + height / 2, width / 2, height / 2, 0, kGraphicsNodeTwoPi, false);
    });
    extend(x - 1, y - 1);
    extend(x + width + 2, y + height + 2);
    updatePosition(x + width, y + height * 0.5f);
    contentChanged();
}

void GraphicsNode::moveTo(float x, float y) {
    onPaths([&](GraphicsPath& path) { path.moveTo(x, y); });
    // A move does not grow the box; its point enters only when a later call draws from it, through
    // updatePosition.
    m_includeLastPosition = false;
    m_lastX = x;
    m_lastY = y;
    contentChanged();
}

void GraphicsNode::lineTo(float x, float y) {
    onPaths([&](GraphicsPath& path) { path.lineTo(x, y); });
    updatePosition(x, y);
    contentChanged();
}

void GraphicsNode::curveTo(float controlX, float controlY, float anchorX, float anchorY) {
    onPaths([&](GraphicsPath& path) { path.curveTo(controlX, controlY, anchorX, anchorY); });
    // The box takes in the control point as well, so it can be larger than the curve itself.
    extend(controlX, controlY);
    extend(anchorX, anchorY);
    updatePosition(anchorX, anchorY);
    contentChanged();
}

void GraphicsNode::cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float anchorX, float anchorY) {
    onPaths([&](GraphicsPath& path) { path.cubicCurveTo(c1x, c1y, c2x, c2y, anchorX, anchorY); });
    extend(c1x, c1y);
    extend(c2x, c2y);
    extend(anchorX, anchorY);
    updatePosition(anchorX, anchorY);
    contentChanged();
}

void GraphicsNode::drawArc(float x, float y, float radius, float startAngle, float endAngle,
                           bool anticlockwise) {
    onPaths([&](GraphicsPath& path) {
        // Ties the path's current point to the pen, so arc writes its opening move only when the
        // arc's start lies away from the pen.
        path.setCurrentPoint(m_lastX, m_lastY);
        double end = endAngle;
        // The end is shifted a full turn when needed to sweep the chosen way: start 0 and end π/2
        // anticlockwise become end −3π/2, three quarter turns; equal angles sweep a whole circle.
        if (anticlockwise && startAngle <= endAngle) {
            end -= kTwoPiDouble;
        } else if (!anticlockwise && startAngle >= endAngle) {
            end += kTwoPiDouble;
        }
        path.arc(x, y, radius, radius, startAngle, static_cast<float>(end), anticlockwise);
    });
    if (anticlockwise) {
        arcBounds(x, y, radius, endAngle, startAngle);
    } else {
        arcBounds(x, y, radius, startAngle, endAngle);
    }
    updatePosition(x + std::cos(endAngle) * radius, y + std::sin(endAngle) * radius);
    contentChanged();
}

void GraphicsNode::clear() {
    // The styles go with the paths, so drawing calls reach no path until the next beginFill or
    // lineStyle.
    m_paths.clear();
    m_fillPath = nullptr;
    m_strokePath = nullptr;
    contentChanged();
}

// ---- extent

void GraphicsNode::refreshBounds() {
    m_bounds = Rect{m_minX, m_minY, std::ceil(m_maxX - m_minX), std::ceil(m_maxY - m_minY)};
}

void GraphicsNode::extendX(float x) {
    m_minX = std::min(m_minX, x - static_cast<float>(m_strokeTopLeft));
    m_maxX = std::max(m_maxX, x + static_cast<float>(m_strokeBottomRight));
    refreshBounds();
}

void GraphicsNode::extendY(float y) {
    m_minY = std::min(m_minY, y - static_cast<float>(m_strokeTopLeft));
    m_maxY = std::max(m_maxY, y + static_cast<float>(m_strokeBottomRight));
    refreshBounds();
}

void GraphicsNode::extend(float x, float y) {
    extendX(x);
    extendY(y);
}

void GraphicsNode::updatePosition(float x, float y) {
    // A position left by moveTo enters the box once, with the first drawing made from it.
    if (!m_includeLastPosition) {
        extend(m_lastX, m_lastY);
        m_includeLastPosition = true;
    }
    m_lastX = x;
    m_lastY = y;
    extend(x, y);
}

// The box of the arc from `start` to `end` (clockwise): its end points, widened to the radius at
// every axis the arc crosses. Only the crossings at non-negative quarter turns count, and four in a
// row cover every axis, so huge angles cost no more than a full turn.
void GraphicsNode::arcBounds(float x, float y, float radius, float start, float end) {
    double s = start;
    double e = end;
    if (std::fabs(s - e) < 0.01) {
        extend(x - radius, y - radius);
        extend(x + radius, y + radius);
        return;
    }
    if (s > e) {
        e += kTwoPiDouble;
    }
    const float sx = radius * std::cos(start);
    const float sy = radius * std::sin(start);
    const auto ex = static_cast<float>(radius * std::cos(e));
    const auto ey = static_cast<float>(radius * std::sin(e));
    float minX = std::min(sx, ex);
    float maxX = std::max(sx, ex);
    float minY = std::min(sy, ey);
    float maxY = std::max(sy, ey);
    // Indices of the quarter turns inside [s, e]: s 0.5 and e 2.0 give first 1 and last 1, so only
    // quarter 1 runs and widens maxY to the radius.
    const double first = std::max(std::ceil(s / kGraphicsNodeHalfPi), 0.0);
    const double last = std::trunc(e / kGraphicsNodeHalfPi);
    if (first <= last) {
        const int count = static_cast<int>(std::min(last - first + 1, 4.0));
        // Quarter k is the axis at angle k·π/2: 0 is +x, 1 is +y, 2 is −x, 3 is −y.
        const int firstQuarter = static_cast<int>(std::fmod(first, 4.0));
        for (int k = 0; k < count; ++k) {
            switch ((firstQuarter + k) % 4) {
                case 0:
                    maxX = radius;
                    break;
                case 1:
                    maxY = radius;
                    break;
                case 2:
                    minX = -radius;
                    break;
                default:
                    minY = -radius;
                    break;
            }
        }
    }
    extend(x + std::floor(minX), y + std::floor(minY));
    extend(x + std::ceil(maxX), y + std::ceil(maxY));
}

}  // namespace tavix
