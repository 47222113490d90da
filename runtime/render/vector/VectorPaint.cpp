/*
 * Builds the paint and composite values the vector back end queues and compares: colours unpacked
 * from packed integers, single-colour paints, and the blend factors of each canvas composite
 * operation. forOperation gives GL-style factor codes for an operation index and marks the
 * operations that clear outside the draw; blend modes reuse source-over's factors and carry only a
 * mode number for a shader. overlapsHidden builds on forOperation(0) to tell when drawing pixels
 * again cannot show.
 */
#include "runtime/render/vector/VectorPaint.h"

namespace tavix {

// Example: 0xFF800040 gives r 1, g 128/255 ≈ 0.502, b 0, a 64/255 ≈ 0.251.
VectorColor VectorColor::fromPacked(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 255) / 255.0f, static_cast<float>((rgba >> 16) & 255) / 255.0f,
            static_cast<float>((rgba >> 8) & 255) / 255.0f, static_cast<float>(rgba & 255) / 255.0f};
}

// Equal inner and outer colours are what mark a paint as plain; every other field keeps its
// default, image 0 among them.
VectorPaint VectorPaint::colour(const VectorColor& colour) {
    VectorPaint paint;
    paint.inner = colour;
    paint.outer = colour;
    return paint;
}

CompositeState CompositeState::forOperation(int index) {
    struct Pair {
        int source;
        int destination;
    };
    static constexpr Pair kOperations[] = {
        {BlendOne, BlendOneMinusSrcAlpha},               // source-over
        {BlendDstAlpha, BlendZero},                      // source-in
        {BlendOneMinusDstAlpha, BlendZero},              // source-out
        {BlendDstAlpha, BlendOneMinusSrcAlpha},          // source-atop
        {BlendOneMinusDstAlpha, BlendOne},               // destination-over
        {BlendZero, BlendSrcAlpha},                      // destination-in
        {BlendZero, BlendOneMinusSrcAlpha},              // destination-out
        {BlendOneMinusDstAlpha, BlendSrcAlpha},          // destination-atop
        {BlendOne, BlendOne},                            // lighter
        {BlendOne, BlendZero},                           // copy
        {BlendOneMinusDstAlpha, BlendOneMinusSrcAlpha},  // xor
    };
    // Example: index 11 gives blendMode 1 and index 25 gives 15.
    if (index >= kFirstBlendMode && index < kFirstBlendMode + kBlendModes) {
        // Source-over's factors: the layer holding the draw is made with them.
        CompositeState blended = forOperation(0);
        blended.blendMode = index - kFirstBlendMode + 1;
        return blended;
    }
    const bool known = index >= 0 && index < static_cast<int>(sizeof(kOperations) / sizeof(kOperations[0]));
    // Unknown indices, kReplaceWhereDrawn (-1) among them, get ONE, ZERO like copy; because known
    // is false, clearsOutside stays false, so they replace only where drawn.
    const Pair pair = known ? kOperations[index] : Pair{BlendOne, BlendZero};
    // Where the source is transparent these leave nothing: the destination's share is ZERO or the
    // source's alpha.
    const bool clears = known && (pair.destination == BlendZero || pair.destination == BlendSrcAlpha);
    // Example: source-in (DstAlpha, Zero) gets clearsOutside true, and destination-over
    // (OneMinusDstAlpha, One) gets it false.
    return {pair.source, pair.destination, pair.source, pair.destination, clears, 0};
}

// Any alpha below 1 at either end of the paint, an image, or a composite other than plain
// source-over returns false.
bool overlapsHidden(const VectorPaint& paint, const CompositeState& composite) {
    return paint.image == 0 && paint.inner.a >= 1 && paint.outer.a >= 1 &&
           composite == CompositeState::forOperation(0);
}

}  // namespace tavix
