#pragma once

namespace tavix {

// A 2D affine matrix: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct Matrix {
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float tx = 0;
    float ty = 0;

    static Matrix translation(float x, float y) { return Matrix{1, 0, 0, 1, x, y}; }

    // This matrix applied first, then `after`.
    Matrix then(const Matrix& after) const;
    // The inverse; a singular matrix with a shear gives the identity, one without gives all zeros.
    Matrix inverted() const;
    float mapX(float x, float y) const { return a * x + c * y + tx; }
    float mapY(float x, float y) const { return b * x + d * y + ty; }
    bool operator==(const Matrix&) const = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool operator==(const Rect&) const = default;
};

// The smallest box holding every rect added; all zeros while none was.
class RectUnion {
public:
    void add(const Rect& rect);
    bool empty() const { return !m_any; }
    Rect rect() const;

private:
    bool m_any = false;
    float m_minX = 0;
    float m_minY = 0;
    float m_maxX = 0;
    float m_maxY = 0;
};

// The box of the rect's four corners under the matrix, widened to whole units: x and y rounded
// down, width and height rounded up from there.
Rect transformRect(const Rect& rect, const Matrix& matrix);

// An angle in degrees folded into -180 .. 180.
float normaliseDegrees(float degrees);

}  // namespace tavix
