#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/render/vector/PathCache.h"
#include "runtime/render/vector/Transform2D.h"
#include "runtime/render/vector/VectorPaint.h"

namespace tavix {

class SoftwareLayer;

// What a queued text or image command draws with: textured quads of four (x, y, u, v) corners
// in canvas pixels, each drawn as the triangles 2-1-0 and 1-2-3 with the program, record and blend
// the back end has set for the call.
class QuadTarget {
public:
    virtual ~QuadTarget() = default;
    // Binds `texture` on unit 0 (for an upload before the draw).
    virtual void bindTexture(GLuint texture) = 0;
    virtual void drawQuad(GLuint texture, const Vertex (&corners)[4]) = 0;
    // `quadCount` quads of four corners each, in one draw where it can.
    virtual void drawQuads(GLuint texture, const Vertex* corners, size_t quadCount) = 0;
};

// A text line or an image queued in a frame; it draws itself when the back end reaches it and is
// then destroyed.
class QueuedDrawCommand {
public:
    virtual ~QueuedDrawCommand() = default;
    virtual void draw(QuadTarget& target) = 0;
    // Takes in `next`, queued right after this with the same paint, so that both draw as one;
    // false when it cannot.
    virtual bool merge(QueuedDrawCommand& next) {
        (void)next;
        return false;
    }
    // True when the textures hold coverage that the paint's colour tints; else their own colours,
    // times the paint's alpha.
    virtual bool tinted() const { return false; }
    // Vertices of the quads it will draw (what the open frame weighs it by for an early draw); most
    // commands draw one quad.
    virtual size_t vertexCount() const { return 4; }
    // The canvas rectangle (min x, min y, max x, max y) its quads reach, when it knows it before
    // drawing; false when not.
    virtual bool reach(std::array<float, 4>& out) const {
        (void)out;
        return false;
    }
    // Draws itself into `layer`, tinted by `colour`, when it can; false (and nothing drawn) when not.
    virtual bool drawInto(SoftwareLayer& layer, const VectorColor& colour) {
        (void)layer, (void)colour;
        return false;
    }
};

// Texture types and flags of the back end's texture table.
enum TextureType : int { TextureAlpha = 1, TextureRGBA = 2 };
enum TextureFlags : int {
    TextureGenerateMipmaps = 1,
    TextureRepeatX = 2,
    TextureRepeatY = 4,
    TextureFlipY = 8,
    TexturePremultiplied = 16,
    TextureNearest = 32,
    TextureNoDelete = 65536,
};

// The back end of the vector renderer: it receives each fill, stroke, clip, text and image call of
// a frame with its geometry and paint, and turns them into drawing at `flush`.
class RenderParams {
public:
    virtual ~RenderParams() = default;

    // True when the back end anti-aliases edges, so the renderer generates fringes.
    virtual bool edgeAntialias() const = 0;
    // False when the back end cannot work (its program failed).
    virtual bool create() = 0;
    // Returns the new texture's id, 0 on failure.
    virtual int createTexture(int type, int width, int height, int flags, const uint8_t* data) = 0;
    virtual bool deleteTexture(int image) = 0;
    virtual bool updateTexture(int image, int x, int y, int width, int height, const uint8_t* data) = 0;
    virtual bool getTextureSize(int image, int& width, int& height) = 0;
    virtual void viewport(float width, float height) = 0;
    // Vertices gathered in the open frame so far, with the quads of its text and image commands.
    virtual size_t pendingVertices() const { return 0; }
    // Whether what the open frame has gathered can be drawn now, the frame going on after it (not
    // inside a clip).
    virtual bool canDrawEarly() const { return false; }
    virtual void cancel() = 0;
    virtual void flush(bool flip) = 0;
    virtual void fill(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                      float fringe, const PathCache& cache) = 0;
    // Fills or strokes the prepared paths of `cache` (not expanded) itself when it can, without
    // their geometry; false when the call must come as `fill` or `stroke`.
    virtual bool fillDirect(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                            float fringe, const PathCache& cache) {
        (void)paint, (void)composite, (void)scissor, (void)fringe, (void)cache;
        return false;
    }
    struct LineStyle {
        float width;
        LineCap cap;
        LineJoin join;
        float miterLimit;
    };
    virtual bool strokeDirect(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                              float fringe, const LineStyle& line, const PathCache& cache) {
        (void)paint, (void)composite, (void)scissor, (void)fringe, (void)line, (void)cache;
        return false;
    }
    virtual void stroke(const VectorPaint& paint, const CompositeState& composite,
                        const ScissorState& scissor, float fringe, float strokeWidth,
                        const PathCache& cache) = 0;
    // A filled disc of `radius` around (x, y), in canvas pixels; false when the back end cannot
    // draw this one as such (the caller then fills it as a path).
    virtual bool disc(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                      float fringe, float x, float y, float radius) {
        (void)paint, (void)composite, (void)scissor, (void)fringe, (void)x, (void)y, (void)radius;
        return false;
    }
    // A filled rectangle (x, y, w, h) under `transform` (to canvas pixels); false when the back end
    // cannot draw this one as such (the caller then fills it as a path).
    virtual bool rectangle(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                           float fringe, const Transform2D& transform, float x, float y, float w, float h) {
        (void)paint, (void)composite, (void)scissor, (void)fringe, (void)transform, (void)x, (void)y, (void)w,
            (void)h;
        return false;
    }
    // A fill of the prepared paths of `cache` (not expanded) as one convex polygon whose coverage
    // comes from its points, for shapes so thin that the edge fringes of opposite sides would
    // overlap; false when the back end does not draw this one so (the caller fills it as a path).
    virtual bool thinPolygon(const VectorPaint& paint, const CompositeState& composite,
                             const ScissorState& scissor, float fringe, const PathCache& cache) {
        (void)paint, (void)composite, (void)scissor, (void)fringe, (void)cache;
        return false;
    }
    // The clip of the prepared paths of `cache`: with `antialiased`, expanded as an anti-aliased
    // fill (fans and fringes), whose edges cover pixels in part; else as plain fans.
    virtual void clip(const CompositeState& composite, const PathCache& cache, bool antialiased) = 0;
    virtual void resetClip() = 0;
    virtual void text(std::unique_ptr<QueuedDrawCommand> command, const CompositeState& composite,
                      const VectorPaint& paint, const ScissorState& scissor) = 0;
    virtual void image(std::unique_ptr<QueuedDrawCommand> command, const CompositeState& composite,
                       const VectorPaint& paint, const ScissorState& scissor) = 0;
};

}  // namespace tavix
