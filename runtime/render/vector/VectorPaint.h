#pragma once

#include <cstdint>

#include "runtime/render/vector/Transform2D.h"

namespace tavix {

struct VectorColor {
    float r = 0, g = 0, b = 0, a = 0;

    // A packed straight-alpha colour R<<24 | G<<16 | B<<8 | A, each channel divided by 255.
    static VectorColor fromPacked(uint32_t rgba);
    bool operator==(const VectorColor&) const = default;
};

struct GradientStop {
    float offset;
    VectorColor colour;
};

// What a fill or stroke is painted with: a plain colour, or a box or radial ramp between two
// colours, or a texture (a multi-stop gradient) placed by `transform`.
struct VectorPaint {
    enum Kind : int32_t { LinearOrPlain = 0, Radial = 1 };

    Transform2D transform;
    float extent[2] = {0, 0};
    float radius = 0;
    float feather = 1;
    VectorColor inner;
    VectorColor outer;
    int32_t image = 0;
    int32_t kind = LinearOrPlain;

    static VectorPaint colour(const VectorColor& colour);
    void multiplyAlpha(float factor) {
        inner.a *= factor;
        outer.a *= factor;
    }
    bool operator==(const VectorPaint&) const = default;
};

// Blend factor codes of a composite operation; the back end maps them onto GL.
enum BlendFactor : int {
    BlendZero = 1 << 0,
    BlendOne = 1 << 1,
    BlendSrcColor = 1 << 2,
    BlendOneMinusSrcColor = 1 << 3,
    BlendDstColor = 1 << 4,
    BlendOneMinusDstColor = 1 << 5,
    BlendSrcAlpha = 1 << 6,
    BlendOneMinusSrcAlpha = 1 << 7,
    BlendDstAlpha = 1 << 8,
    BlendOneMinusDstAlpha = 1 << 9,
    BlendSrcAlphaSaturate = 1 << 10,
};

struct CompositeState {
    int srcRGB = BlendOne;
    int dstRGB = BlendOneMinusSrcAlpha;
    int srcAlpha = BlendOne;
    int dstAlpha = BlendOneMinusSrcAlpha;
    // The operation acts on the whole canvas, not only where the draw puts something: there its
    // source is transparent, which clears the canvas ("copy", "source-in", "source-out",
    // "destination-in", "destination-atop").
    bool clearsOutside = false;
    // A blend mode 1-15 (multiply ... luminosity, numbered as BlendModes.h has them), or 0: the colour is
    // the mode's mix of source and destination, which GL blend factors cannot give, so the draw
    // goes into a layer that a shader blends over a copy of the canvas.
    int blendMode = 0;

    // Canvas operations by index 0-10 (source-over ... xor) and 11-25 (the blend modes multiply
    // ... luminosity); any other index gives (ONE, ZERO) where the draw reaches only
    // (`kReplaceWhereDrawn`, which writing pixels back uses).
    static CompositeState forOperation(int index);
    static constexpr int kCopy = 9;
    static constexpr int kFirstBlendMode = 11;
    static constexpr int kBlendModes = 15;
    static constexpr int kReplaceWhereDrawn = -1;
    bool replacesWhereDrawn() const { return *this == forOperation(kReplaceWhereDrawn); }
    // Each draw acts on all that was drawn before it: through a layer, never merged with another.
    bool drawsThroughLayer() const { return clearsOutside || blendMode != 0; }
    bool operator==(const CompositeState&) const = default;
};

// Whether drawing pixels of a shape more than once, or the shapes of one run in any order, looks
// the same as drawing each pixel once in turn: an opaque plain colour over what is there.
bool overlapsHidden(const VectorPaint& paint, const CompositeState& composite);

// A scissor rectangle in its own transform; extent (-1, -1) is no scissor.
struct ScissorState {
    Transform2D transform;
    float extent[2] = {-1, -1};

    bool operator==(const ScissorState&) const = default;
};

enum class LineJoin : int { Round = 1, Bevel = 3, Miter = 4 };
enum class LineCap : int { Butt = 0, Round = 1, Square = 2 };
enum class Winding : int { CounterClockwise = 1, Clockwise = 2 };
// Which points a fill covers: those the path winds round at all, or an odd number of times.
enum class FillRule : int { NonZero = 0, EvenOdd = 1 };

}  // namespace tavix
