/*
 * Builds the commands of a fill, gradient fill or stroke path as one flat float list, each command
 * code followed by its coordinates, and packs colours for these paths. arc turns an elliptic arc
 * into cubic curves aligned to quarter turns, opening with a move only when its start lies away
 * from the current point.
 */
#include "runtime/render/displaylist/GraphicsPath.h"

#include <cmath>

namespace tavix {

namespace {

constexpr float kGraphicsPathHalfPi = 1.5707964f;

// A float to unsigned conversion that saturates (negative and NaN give 0) instead of being
// undefined for values a script can send.
uint32_t saturatingUnsigned(float value) {
    if (!(value > 0)) {
        return 0;
    }
    if (value >= 4294967295.0f) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t packColour(int32_t rgb, float alpha) {
    const auto colour = static_cast<uint32_t>(rgb);
    // Example: 0xFF8000 with alpha 0.5 gives 0xFF80007F; alpha 2 gives 510, whose low byte 0xFE is
    // kept.
    uint32_t packed = (colour << 8) | (saturatingUnsigned(alpha * 255) & 0xFF);
    // A negative rgb converts to a large unsigned value, so it also gets the 0xFF top byte.
    if (colour >= 0x1000000u) {
        packed |= 0xFF000000u;
    }
    return packed;
}

GraphicsPath GraphicsPath::fill(uint32_t colour) {
    GraphicsPath path(Fill);
    path.m_colour = colour;
    return path;
}

GraphicsPath GraphicsPath::gradientFill(Gradient gradient) {
    GraphicsPath path(GradientFill);
    path.m_gradient = std::move(gradient);
    return path;
}

GraphicsPath GraphicsPath::stroke(int32_t thickness, uint32_t colour) {
    GraphicsPath path(Stroke);
    path.m_thickness = thickness;
    path.m_colour = colour;
    return path;
}

void GraphicsPath::append(Command command, std::initializer_list<float> values) {
    // lineTo(3, 4) appends 2, 3, 4.
    m_commands.push_back(static_cast<float>(command));
    m_commands.insert(m_commands.end(), values);
}

void GraphicsPath::moveTo(float x, float y) {
    append(MoveTo, {x, y});
}

void GraphicsPath::lineTo(float x, float y) {
    append(LineTo, {x, y});
}

void GraphicsPath::curveTo(float controlX, float controlY, float anchorX, float anchorY) {
    append(CurveTo, {controlX, controlY, anchorX, anchorY});
}

void GraphicsPath::cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float anchorX, float anchorY) {
    append(CubicCurveTo, {c1x, c1y, c2x, c2y, anchorX, anchorY});
}

// Quarter-turn segments aligned to multiples of π/2, each a cubic with the usual 4/3·tan(θ/4)
// handle length.
void GraphicsPath::arc(float x, float y, float rx, float ry, float start, float end, bool anticlockwise) {
    float h = std::fmod(start, kGraphicsPathHalfPi);
    // A start within 0.001 below a quarter turn counts as on it, so the first segment is not a
    // sliver: start 1.5704 clockwise runs to about π rather than to π/2.
    if (kGraphicsPathHalfPi - h < 0.001f) {
        h -= kGraphicsPathHalfPi;
    }
    float s = start;
    // Clockwise, start 0.5 gives h 0.5 and a first segment ending at π/2; an arc shorter than that
    // stops at end.
    float l = anticlockwise ? s - kGraphicsPathHalfPi - h : s + kGraphicsPathHalfPi - h;
    if (anticlockwise ? l < end : l > end) {
        l = end;
    }
    float px = x + std::cos(s) * rx;
    float py = y + std::sin(s) * ry;
    if (px != m_currentX || py != m_currentY) {
        moveTo(px, py);
    }
    for (int segment = 1;; ++segment) {
        // k scales the handles, which lie along the tangents at both ends; a quarter turn gives
        // about 0.552, and an anticlockwise span makes k negative, turning the handles round.
        const float k = 4.0f / 3.0f * std::tan((l - s) / 4);
        const float qx = x + std::cos(l) * rx;
        const float qy = y + std::sin(l) * ry;
        cubicCurveTo(px - rx * std::sin(s) * k, py + ry * std::cos(s) * k, qx + rx * std::sin(l) * k,
                     qy - ry * std::cos(l) * k, qx, qy);
        // At most four curves are written, whatever the sweep.
        if (l == end || segment == 4) {
            break;
        }
        s = l;
        px = qx;
        py = qy;
        l = anticlockwise ? s - kGraphicsPathHalfPi : s + kGraphicsPathHalfPi;
        if (anticlockwise ? l < end : l > end) {
            l = end;
        }
    }
}

}  // namespace tavix
