/*
 * Implements the affine math the display list relies on: composing and inverting matrices, growing
 * a bounding box over rects, bounding a rect's corners under a matrix, and folding angles.
 * transformRect maps points through Matrix::mapX and mapY, and the whole-unit boxes it returns can
 * be collected with RectUnion::add.
 */
#include "runtime/render/displaylist/Matrix.h"

#include <algorithm>
#include <cmath>

namespace tavix {

// This is the row-vector product this × p, so a point is mapped by this matrix and then by p. The
// new translation is this translation run through p's linear part, plus p's own. Example:
// translation(10, 0).then({2, 0, 0, 2, 0, 0}) gives tx = 10·2 + 0 + 0 = 20.
Matrix Matrix::then(const Matrix& p) const {
    return Matrix{a * p.a + b * p.c, a * p.b + b * p.d,          c * p.a + d * p.c,
                  c * p.b + d * p.d, tx * p.a + ty * p.c + p.tx, tx * p.b + ty * p.d + p.ty};
}

Matrix Matrix::inverted() const {
    // A shear-free matrix inverts each axis on its own; anything else takes the general 2×2
    // inverse by determinant.
    if (b != 0 || c != 0) {
        const float det = a * d - b * c;
        // Only an exact zero determinant counts as singular here.
        if (det == 0) {
            return Matrix{};
        }
        // Example: {0, 1, -1, 0, 5, 0} maps (x, y) to (5 - y, x). Its inverse is {0, -1, 1, 0, 0,
        // 5}, which maps (X, Y) back to (Y, 5 - X).
        return Matrix{d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    if (a == 0 || d == 0) {
        return Matrix{0, 0, 0, 0, 0, 0};
    }
    // Example: a = 2, tx = 4 maps x to 2x + 4. The inverse {0.5, 0, 0, 1/d, -2, …} maps 8 back to
    // 2.
    return Matrix{1 / a, 0, 0, 1 / d, -tx / a, -ty / d};
}

void RectUnion::add(const Rect& rect) {
    // The first rect sets the box outright, so the zero-initialised bounds never widen it; later
    // rects can only grow it.
    if (!m_any) {
        m_any = true;
        m_minX = rect.x;
        m_minY = rect.y;
        m_maxX = rect.x + rect.width;
        m_maxY = rect.y + rect.height;
        return;
    }
    m_minX = std::min(m_minX, rect.x);
    m_minY = std::min(m_minY, rect.y);
    m_maxX = std::max(m_maxX, rect.x + rect.width);
    m_maxY = std::max(m_maxY, rect.y + rect.height);
}

Rect RectUnion::rect() const {
    return m_any ? Rect{m_minX, m_minY, m_maxX - m_minX, m_maxY - m_minY} : Rect{};
}

Rect transformRect(const Rect& rect, const Matrix& m) {
    const float right = rect.x + rect.width;
    const float bottom = rect.y + rect.height;
    // All four corners are mapped because under rotation or shear any of them can be the extreme
    // in x or y.
    const float xs[4] = {m.mapX(rect.x, rect.y), m.mapX(right, rect.y), m.mapX(right, bottom),
                         m.mapX(rect.x, bottom)};
    const float ys[4] = {m.mapY(rect.x, rect.y), m.mapY(right, rect.y), m.mapY(right, bottom),
                         m.mapY(rect.x, bottom)};
    const auto [minX, maxX] = std::minmax_element(xs, xs + 4);
    const auto [minY, maxY] = std::minmax_element(ys, ys + 4);
    // Width is rounded up from the floored x, so the box still reaches the true right edge.
    // Example: corners spanning 0.5 to 1.5 give x = 0 and width ceil(1.5) = 2.
    const float x = std::floor(*minX);
    const float y = std::floor(*minY);
    return Rect{x, y, std::ceil(*maxX - x), std::ceil(*maxY - y)};
}

float normaliseDegrees(float degrees) {
    // std::fmod keeps the sign of its input, so f lies in (-360, 360) and one shift of 360 is
    // enough. Example: 540 gives 180, which is kept; -190 gives 170; -180 stays as it is.
    const float f = std::fmod(degrees, 360.0f);
    if (f > 180) {
        return f - 360;
    }
    if (f < -180) {
        return f + 360;
    }
    return f;
}

}  // namespace tavix
