#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/render/vector/PathCache.h"
#include "runtime/render/vector/RenderParams.h"
#include "runtime/render/vector/VectorPaint.h"

namespace tavix {

// The vector renderer: a state stack, the current path as a command list, its flattening into
// points and its expansion into anti-aliased fill and stroke geometry, handed call by call to a
// back end. Coordinates are canvas pixels, y downwards. Main thread only.
class VectorContext {
public:
    static constexpr int kMostStates = 32;
    // The words of the path's command list: a code, then its points (in canvas pixels) or, after
    // SetWinding, the winding.
    enum Command : int { MoveTo = 0, LineTo = 1, BezierTo = 2, Close = 3, SetWinding = 4 };

    // None when the back end cannot be created.
    static std::unique_ptr<VectorContext> create(std::unique_ptr<RenderParams> backend);
    ~VectorContext();
    VectorContext(const VectorContext&) = delete;
    VectorContext& operator=(const VectorContext&) = delete;

    RenderParams& backend() { return *m_backend; }

    // Frames: the state stack starts again with one default state at every begin.
    void beginFrame(float width, float height, float pixelRatio);
    void endFrame(bool flip);
    void cancelFrame();
    // Draws what the open frame has gathered so far; the frame, its states and its path go on.
    void drawSoFar(bool flip);

    void save();
    void restore();
    void reset();
    // Ends the clips the current state added.
    void resetClip();
    int stateCount() const { return static_cast<int>(m_states.size()); }

    // Transforms act on the current transform T as T = M x T (M acts first).
    void resetTransform();
    void setTransform(const Transform2D& transform);
    void transform(float a, float b, float c, float d, float e, float f);
    void translate(float x, float y);
    void rotate(float angle);
    void scale(float x, float y);
    const Transform2D& currentTransform() const { return state().transform; }

    void strokeColor(const VectorColor& colour);
    void fillColor(const VectorColor& colour);
    void strokePaint(const VectorPaint& paint);
    void fillPaint(const VectorPaint& paint);
    void strokeWidth(float width);
    float strokeWidth() const { return state().strokeWidth; }
    void lineCap(LineCap cap);
    void lineJoin(LineJoin join);
    void miterLimit(float limit);
    void globalAlpha(float alpha);
    // Index of the canvas operations, as CompositeState::forOperation takes it.
    void globalCompositeOperation(int index);
    const VectorPaint& currentFillPaint() const { return state().fill; }

    // Gradient paints over a texture of the stops, made now; the previous gradient texture of
    // the context is released once the frame's drawing no longer needs it.
    VectorPaint linearGradient(const std::vector<GradientStop>& stops, float x0, float y0, float x1,
                               float y1);
    VectorPaint radialGradient(const std::vector<GradientStop>& stops, float x0, float y0, float r0, float x1,
                               float y1, float r1);
    // The gradient of a script gradient buffer: header floats (4 linear, 6 radial), then 8 bytes a
    // stop (float offset, packed colour). None when the buffer is shorter than its header.
    std::optional<VectorPaint> gradientPaint(int kind, const uint8_t* bytes, size_t byteLength);

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void arc(float cx, float cy, float r, float a0, float a1, Winding direction);
    void rect(float x, float y, float w, float h);
    void closePath();
    void pathWinding(Winding winding);

    void fill(FillRule rule = FillRule::NonZero);
    void stroke();
    // Draw a rectangle without touching the current path.
    void fillRect(float x, float y, float w, float h);
    void strokeRect(float x, float y, float w, float h);
    void clearRect(float x, float y, float w, float h);
    void clip(FillRule rule = FillRule::NonZero);
    // A clip's path as the state holds it: commands in canvas pixels, the circle it is when it is
    // one whole circle, and its fill rule.
    struct Disc {
        bool valid = false;
        float x = 0, y = 0, radius = 0;
    };
    struct ClipPath {
        std::vector<float> commands;
        Disc disc;
        FillRule rule = FillRule::NonZero;
    };
    ClipPath currentClipPath(FillRule rule) const { return {m_commands, m_disc, rule}; }
    // Clips to `path` (taken from an earlier frame's state), leaving the current path as it is.
    void clip(const ClipPath& path);
    // Text in `colour`: a tinted command is painted with it, another carries its own colours and
    // takes only its alpha. Images are drawn opaque; both are then multiplied by the global alpha.
    void text(std::unique_ptr<QueuedDrawCommand> command, const VectorColor& colour);
    // Text whose command holds coverage, painted with the current fill (or, with `stroke`, stroke)
    // paint under the current transform, as a path is: how text under a gradient is drawn.
    void paintedText(std::unique_ptr<QueuedDrawCommand> command, bool stroke);
    void image(std::unique_ptr<QueuedDrawCommand> command);

    // Counters of the current frame.
    int drawCallCount() const { return m_drawCalls; }
    int fillTriangleCount() const { return m_fillTriangles; }
    int strokeTriangleCount() const { return m_strokeTriangles; }
    // What the current path flattens to (for tests and diagnostics).
    const PathCache& flattenedPath();
    const std::vector<float>& commands() const { return m_commands; }
    // The current path, to be put back by restorePath after another was used in its place.
    struct SavedPath {
        std::vector<float> commands;
        Disc disc;
        float endX = 0, endY = 0;
    };
    SavedPath savedPath() const { return {m_commands, m_disc, m_commandX, m_commandY}; }
    void restorePath(SavedPath path);

private:
    struct State {
        CompositeState composite;
        VectorPaint fill;
        VectorPaint stroke;
        float strokeWidth = 1;
        float miterLimit = 10;
        LineJoin lineJoin = LineJoin::Miter;
        LineCap lineCap = LineCap::Butt;
        float alpha = 1;
        Transform2D transform;
        ScissorState scissor;
        int clipCount = 0;  // clips this state added; its restore removes them
    };

    explicit VectorContext(std::unique_ptr<RenderParams> backend);
    State& state() { return m_states.back(); }
    const State& state() const { return m_states.back(); }
    void appendCommands(const float* values, size_t count);
    void flattenPaths(PathCache& cache);
    void fillPreparedPaths(PathCache& cache, const VectorPaint& paint, const CompositeState& composite);
    void strokePreparedPaths(PathCache& cache);
    void rectangle(PathCache& cache, float x, float y, float w, float h);
    void fineCircle(PathCache& cache, float x, float y, float radius);
    // Fills the prepared paths as the back end's rectangle or thin polygon when they are one.
    bool fillAsShape(const PathCache& cache, const VectorPaint& paint, const CompositeState& composite);
    // Fills the current path as a disc when it is one whole circle the back end can draw so.
    bool fillAsDisc(const VectorPaint& paint, const CompositeState& composite);
    int makeGradientTexture(const std::vector<GradientStop>& stops);
    void releaseRetiredGradients();

    std::unique_ptr<RenderParams> m_backend;
    std::vector<float> m_commands;
    // The current path is one whole circle (centre and radius in canvas pixels), as particles
    // and dots are drawn; such a fill needs no tessellation.
    Disc m_disc;
    float m_commandX = 0;
    float m_commandY = 0;
    std::vector<State> m_states;
    PathCache m_cache;
    PathCache m_scratch;
    size_t m_flattened = 0;
    float m_tessTol = 0.25f;
    float m_distTol = 0.01f;
    float m_fringeWidth = 1;
    float m_pixelRatio = 1;
    int m_drawCalls = 0;
    int m_fillTriangles = 0;
    int m_strokeTriangles = 0;
    int m_textTriangles = 0;
    int m_gradientImage = 0;
    // Gradient textures replaced in this frame: calls queued before the replacement still draw
    // with them, so they go only after the frame's flush.
    std::vector<int> m_retiredGradients;
};

}  // namespace tavix
