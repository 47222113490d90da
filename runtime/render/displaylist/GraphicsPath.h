#pragma once

#include <cstdint>
#include <vector>

namespace tavix {

// One path of a graphics node: a fill, a gradient fill or a stroke, with its drawing commands.
// Commands are stored as floats: the command code, then its values.
class GraphicsPath {
public:
    enum Kind : int32_t { Fill = 1, GradientFill = 2, Stroke = 3 };
    enum Command : int32_t { MoveTo = 1, LineTo = 2, CurveTo = 3, CubicCurveTo = 4 };

    struct GradientStop {
        float ratio = 0;
        uint32_t colour = 0;
    };
    // The gradient as the script sent it: its matrix (a..d scaled by 819.2) and colour stops.
    struct Gradient {
        int32_t type = 0;  // 0 linear, 1 radial
        float matrix[6] = {};
        std::vector<GradientStop> stops;
    };

    static GraphicsPath fill(uint32_t colour);
    static GraphicsPath gradientFill(Gradient gradient);
    static GraphicsPath stroke(int32_t thickness, uint32_t colour);

    Kind kind() const { return m_kind; }
    uint32_t colour() const { return m_colour; }
    int32_t thickness() const { return m_thickness; }
    const Gradient& gradient() const { return m_gradient; }
    const std::vector<float>& commands() const { return m_commands; }

    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float controlX, float controlY, float anchorX, float anchorY);
    void cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float anchorX, float anchorY);
    // An elliptic arc as at most four cubic curves, from `start` towards `end`; starts with a
    // moveTo unless the arc begins at the current point.
    void arc(float x, float y, float radiusX, float radiusY, float start, float end, bool anticlockwise);
    float currentX() const { return m_currentX; }
    float currentY() const { return m_currentY; }
    void setCurrentPoint(float x, float y) {
        m_currentX = x;
        m_currentY = y;
    }

private:
    explicit GraphicsPath(Kind kind) : m_kind(kind) {}
    void append(Command command, std::initializer_list<float> values);

    Kind m_kind;
    uint32_t m_colour = 0;
    int32_t m_thickness = 0;
    Gradient m_gradient;
    std::vector<float> m_commands;
    float m_currentX = 0;
    float m_currentY = 0;
};

// The display list's packed colour: (rgb << 8) | the low byte of alpha × 255, with the top byte
// forced to 0xFF when the colour does not fit 24 bits.
uint32_t packColour(int32_t rgb, float alpha);

}  // namespace tavix
