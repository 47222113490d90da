/*
 * Plain value types for view geometry (points, sizes, rectangles, edge insets) and a 2-D affine
 * transform, with the arithmetic the views need between them. A Rect may carry a negative width or
 * height: its min and max accessors order the two edges, so containment and insetting work on
 * either sign. AffineTransform composes with then() in application order, and applyToRect takes a
 * rectangle through a transform to the axis-aligned box around its four corners.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace oskit::ui {

// Points in a view's coordinate space: x to the right, y down, as UIKit has it.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    // Normalised for negative sizes: Rect(10, 0, -4, 5) has minX 6 and maxX 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    // Edges included at the top and left, excluded at the bottom and right (CGRectContainsPoint).
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Zero or negative width or height counts as empty, so a flipped rect with negative size
    // reports empty.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Starts from the normalised corner and absolute size: Rect(10, 0, -4, 5).insetBy(1, 1) gives
    // Rect(7, 1, 2, 3). A negative dx or dy grows the rect.
    Rect insetBy(double dx, double dy) const {
        return Rect(minX() + dx, minY() + dy, std::abs(size.width) - 2 * dx, std::abs(size.height) - 2 * dy);
    }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Does not normalise: insets wider than the rect leave a negative width, which isEmpty then
// reports.
inline Rect insetRect(const Rect& rect, const EdgeInsets& insets) {
    return Rect(rect.origin.x + insets.left, rect.origin.y + insets.top,
                rect.size.width - insets.left - insets.right, rect.size.height - insets.top - insets.bottom);
}

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (CGAffineTransform).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // With y pointing down, a positive angle turns clockwise on screen: rotation(π/2) takes (1, 0)
    // to (0, 1).
    static AffineTransform rotation(double radians) {
        const double cs = std::cos(radians);
        const double sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    bool isIdentity() const { return *this == AffineTransform{}; }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // `this` first, then `next` (CGAffineTransformConcat(this, next)).
    AffineTransform then(const AffineTransform& n) const {
        // Example: translation(5, 0).then(scale(2, 2)) gives a = d = 2 and tx = 10, so (1, 0) goes
        // to (6, 0) and then to (12, 0).
        return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
                c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
    }
    // The identity back when the transform cannot be inverted (as CGAffineTransformInvert does).
    AffineTransform inverted() const {
        const double det = a * d - b * c;
        if (std::abs(det) < 1e-12) {
            return *this;
        }
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    bool operator==(const AffineTransform&) const = default;
};

// The bounding box of `rect` under `t`.
inline Rect applyToRect(const AffineTransform& t, const Rect& rect) {
    // Example: rotation(π/2) turns Rect(0, 0, 4, 2) into corners (0, 0), (0, 4), (−2, 0) and (−2,
    // 4), boxed as Rect(−2, 0, 2, 4).
    const Point corners[] = {t.apply({rect.minX(), rect.minY()}), t.apply({rect.maxX(), rect.minY()}),
                             t.apply({rect.minX(), rect.maxY()}), t.apply({rect.maxX(), rect.maxY()})};
    double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace oskit::ui
