#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <memory>
#include <vector>

#include "runtime/render/vector/PolygonCoverage.h"
#include "runtime/render/vector/RenderParams.h"
#include "runtime/render/vector/SoftwareLayer.h"
#include "runtime/render/vector/VectorContext.h"
#include "runtime/render/vector/VectorShader.h"

namespace tavix {

// The GL ES 2.0 back end of the vector renderer. It collects each frame's calls with their
// vertices, indices and uniform records, and issues them at `flush`: concave fills through the
// stencil (increment/decrement, then cover), convex fills directly, strokes with a stencil pass so
// overlapping parts of one stroke blend once, clips through an off-screen layer, and queued text
// and image commands. Consecutive fills or strokes with one paint, composite and scissor merge
// into one call. Every GL call goes through the GL state mirror. Main thread, with the target's GL
// context current.
class VectorGLBackend final : public RenderParams, public QuadTarget {
public:
    enum Flags { Antialias = 1, StencilStrokes = 2, Debug = 4 };

    enum CallType {
        CallNone = 0,
        CallFill,
        CallConvexFill,
        CallStroke,
        CallTriangles,
        CallPushClip,
        CallPopClip,
        CallText,
        CallImage,
        CallDisc,
        CallRect,
        CallPolygon
    };
    // What decides whether two calls can be one: kind, paint, composite, scissor, fringe width and
    // (for strokes) width.
    struct MergeKey {
        CallType type = CallNone;
        VectorPaint paint;
        CompositeState composite;
        ScissorState scissor;
        float fringe = 0;
        float width = 0;
        // A fill that counts in the stencil by itself: its sub-paths wind both ways or it is filled
        // even-odd, so another fill's count would change which pixels it covers.
        bool alone = false;
    };

    // Draws into `targetFramebuffer`; clip layers share `stencilRenderbuffer` with it. Programs
    // come from `shaders` (shared with the other back ends on the context), or a set of its own.
    VectorGLBackend(int flags, bool flip, GLuint targetFramebuffer, GLuint stencilRenderbuffer,
                    std::shared_ptr<VectorShaderSet> shaders = nullptr);
    ~VectorGLBackend() override;

    bool edgeAntialias() const override { return (m_flags & Antialias) != 0; }
    bool create() override;
    int createTexture(int type, int width, int height, int flags, const uint8_t* data) override;
    bool deleteTexture(int image) override;
    bool updateTexture(int image, int x, int y, int width, int height, const uint8_t* data) override;
    bool getTextureSize(int image, int& width, int& height) override;
    void viewport(float width, float height) override;
    size_t pendingVertices() const override { return m_vertices.size() + m_commandVertices; }
    bool canDrawEarly() const override { return !m_clipped; }
    void cancel() override;
    void flush(bool flip) override;
    void fill(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
              float fringe, const PathCache& cache) override;
    bool fillDirect(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                    float fringe, const PathCache& cache) override;
    bool strokeDirect(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                      float fringe, const LineStyle& line, const PathCache& cache) override;
    void stroke(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                float fringe, float strokeWidth, const PathCache& cache) override;
    bool disc(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
              float fringe, float x, float y, float radius) override;
    bool rectangle(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                   float fringe, const Transform2D& transform, float x, float y, float w, float h) override;
    bool thinPolygon(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                     float fringe, const PathCache& cache) override;
    void clip(const CompositeState& composite, const PathCache& cache, bool antialiased) override;
    void resetClip() override;
    void text(std::unique_ptr<QueuedDrawCommand> command, const CompositeState& composite,
              const VectorPaint& paint, const ScissorState& scissor) override;
    void image(std::unique_ptr<QueuedDrawCommand> command, const CompositeState& composite,
               const VectorPaint& paint, const ScissorState& scissor) override;

    void bindTexture(GLuint texture) override { bindTextureCached(texture); }
    void drawQuad(GLuint texture, const Vertex (&corners)[4]) override;
    void drawQuads(GLuint texture, const Vertex* corners, size_t quadCount) override;

    // The GL texture of a texture id; 0 when unknown.
    GLuint textureName(int image) const;
    // Whether indices are 32-bit (OES_element_index_uint); else each call's vertices stay within
    // 16-bit reach of its own base.
    bool wideIndices() const { return m_indexType == GL_UNSIGNED_INT; }
    void setWideIndices(bool wide) { m_indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT; }
    // Whether small plain-colour shapes and glyphs are drawn on the CPU (on by default where the
    // GL renders in software).
    bool softwareRaster() const { return m_softwareRaster; }
    const SoftwareLayer& softwareLayer() const { return m_software; }
    // Whether the current GL context's renderer is a software one.
    static bool rendersInSoftware();
    void setSoftwareRaster(bool on);
    // Collected calls of the open frame (for tests).
    size_t callCount() const { return m_calls.size(); }

private:
    struct Texture {
        int id = 0;
        GLuint name = 0;
        int width = 0;
        int height = 0;
        int type = 0;
        int flags = 0;
    };
    struct Call {
        CallType type = CallNone;
        MergeKey key;
        int image = 0;           // texture id, or the command index of text and image calls
        std::vector<int> paths;  // into m_paths
        // Cover rectangles (min x, min y, max x, max y) of the fills a fill call took; for a clip,
        // the one rectangle it and its fringe reach.
        std::vector<std::array<float, 4>> covers;
        int triangleOffset = 0;
        int triangleCount = 0;
        int uniformOffset = 0;  // in records
        std::array<GLenum, 4> blend{};
        int fillIndexOffset = 0;
        int fillIndexCount = 0;
        int stripIndexOffset = 0;
        int stripIndexCount = 0;
        // Fills: triangles of the corner patches, whose vertices come in pairs (see FillCorners.h),
        // drawn with the call's third record.
        int cornerIndexOffset = 0;
        int cornerIndexCount = 0;
        int baseVertex = 0;
        // Thin polygons: where their points (closed, in pixels) start in m_polygonPoints, and sides.
        int polygonOffset = 0;
        int polygonSides = 0;
        // Strokes: through the stencil, so where a stroke overlaps itself it blends once.
        bool stencilled = true;
        // The composite acts on the whole canvas (it clears where the draw puts nothing): the draw
        // goes into the shape layer, which is then composited over the whole view.
        bool wholeCanvas = false;
        // Clips: expanded with fringes, whose edges cover pixels in part (else plain fans).
        bool antialiased = false;
        // Fills and clips: the fans flip the stencil's lowest bit rather than count.
        bool evenOdd = false;
        // Fills and clips whose edges cross: each pixel takes the fringe of its nearest edge (a
        // third record, after the paint's, draws the fringe nearest first).
        bool nearestFringe = false;
        bool finished = false;
    };
    struct PathRecord {
        int fillOffset = 0;
        int fillCount = 0;
        bool fanReversed = false;  // its fan's triangles go the other way round
        int strokeOffset = 0;
        int strokeCount = 0;
        int cornerOffset = 0;  // paired vertices, on an even offset from the call's base
        int cornerCount = 0;
    };
    // An off-screen colour texture of the view's size, drawn with the target's stencil.
    struct Layer {
        GLuint framebuffer = 0;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
    };
    struct ClipLayer : Layer {
        bool active = false;
        bool dirty = false;
    };
    // Whether a shape drawn over all the pixels it may reach, each taking its coverage, can take
    // `composite`: operations that leave the target as it is where the shape puts nothing (whole-
    // canvas ones draw over a cleared target or layer, so they do too), and replacing where drawn,
    // whose pixels of no coverage are left out.
    static bool coverageShapeTakes(const CompositeState& composite);
    // The least coverage a pixel replaced where drawn takes; below it the pixel is not drawn.
    static constexpr float kLeastReplacedCoverage = 0.5f / 255.0f;
    const Texture* findTexture(int image) const;
    FragmentRecord convertPaint(const VectorPaint& paint, const ScissorState& scissor, float width,
                                float fringe, float strokeThreshold) const;
    std::array<GLenum, 4> blendFactors(const CompositeState& composite) const;
    // The open call the paths of `key` join, or none.
    Call* mergeTarget(const MergeKey& key, int newVertices);
    void appendPaths(Call& call, const PathCache& cache, bool withFill, bool withStroke);
    void finishCall(Call& call);
    void finishOpenCalls();
    // A new call; the open ones stay open only when `key` continues their run.
    Call& newCall(CallType type, const MergeKey* key);
    // A quad whose shader gives its own edge coverage (discs, rectangles), merged as convex fills.
    // With `halfSize` (two floats) each corner is followed by a vertex holding them, read as a third
    // attribute.
    bool quadCall(CallType type, ShaderType shader, const VectorPaint& paint, const CompositeState& composite,
                  const ScissorState& scissor, float fringe, const Vertex (&corners)[4],
                  const float* halfSize = nullptr);
    // A convex polygon under two pixels across as one call over the pixels it reaches; false for
    // any other.
    bool thinConvexPolygon(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                           float fringe, const PolygonPoint* points, int count);
    void queueCommand(CallType type, std::unique_ptr<QueuedDrawCommand> command,
                      const CompositeState& composite, const VectorPaint& paint, const ScissorState& scissor);
    // Whether a draw of this paint may go into the software layer.
    bool drawsInSoftware(const VectorPaint& paint, const CompositeState& composite, const ScissorState& scissor,
                         float fringe) const;
    // Queues what the software layer holds, before a draw that GL makes.
    void queueSoftwareLayer();
    void ensureLayer(Layer& layer);
    void deleteLayer(Layer& layer);
    // Six vertices of the whole view, once a frame, for drawing a layer onto the target.
    void appendViewQuad();
    void resetFrame();

    // Flush steps.
    void setUniforms(int uniformOffset, int image);
    // Uses the program of `record` (its per-flush uniforms set on first use); false when it has none.
    bool useProgramFor(const FragmentRecord& record);
    void bindTextureCached(GLuint name);
    void setStencilFunc(GLenum func, GLint ref, GLuint mask);
    void setStencilMask(GLuint mask);
    void setBlend(const std::array<GLenum, 4>& blend);
    // `paired`: vertices two to a corner, the second's first two floats the third attribute.
    void useBuffers(int baseVertex, bool paired = false);
    void useClientArrays();
    void drawFans(const Call& call);
    // The stencil's write mask and operations of a fan pass of `call` (`mask` the bits a count
    // takes): front faces count up and back faces down, or under even-odd the lowest bit flips, so
    // the stencil holds 0 or 1 and the tests after the pass read it either way.
    void countFans(const Call& call, GLuint mask);
    void drawStrip(const Call& call);
    // The corner patches of a fill call, in the stencil state the strip left.
    void drawCorners(const Call& call);
    // The fringes of a nearestFringe call with its `record`, nearest parts first, each pixel once:
    // where the stencil is clear, the bits of `mark` are turned on.
    void drawNearestFringes(const Call& call, int record, GLuint mark);
    void drawFill(const Call& call);
    void drawConvexFill(const Call& call);
    void drawStroke(const Call& call);
    void drawQuadCalls(const Call& call);
    void drawPolygon(const Call& call);
    void drawCall(const Call& call);
    // `count` calls from `first` (as blendRun gave them) through the shape layer.
    void drawWholeCanvas(size_t first, size_t count);
    // How many calls from `first` blend as one run (at least one); their boxes in m_runBoxes.
    size_t blendRun(size_t first);
    // Framebuffer pixels a blend mode reads and writes for a draw reaching `reach`; false for none.
    bool blendBox(const std::array<float, 4>& reach, std::array<int, 4>& box) const;
    // The shape layer blended over the bound framebuffer `canvas` by a blend mode, through a copy
    // of it: both only inside the boxes of m_runBoxes, all the draws reached.
    void blendShapeLayer(GLuint canvas, int mode);
    // The view quad with the program in use, `first` on texture unit 0 and `second` on unit 1.
    void drawViewQuadOfTwo(GLuint first, GLuint second);
    // `texture` (a layer) over the whole of the bound framebuffer, with `blend`.
    void drawViewQuad(GLuint texture, const std::array<GLenum, 4>& blend);
    void startClipLayer();
    void pushClip(const Call& call);
    void popClip();
    void resolveClip();
    // The clip stack as stencil bits: every clip covers pixels wholly or not at all.
    void resolveExactClips();
    // The clip stack as coverage: `m_clipMask` holds the product of every clip's coverage, and the
    // layer is blended in by it. Both resolves draw inside the scissor box of `clipBox`.
    void resolveAntialiasedClips();
    void buildClipMask();
    // Framebuffer pixels (x, y, width, height) every clip of the stack may reach; false when they
    // share none.
    bool clipBox(std::array<int, 4>& box) const;
    // Framebuffer pixels (x, y, width, height) of the canvas rectangle `reach` (min x, min y, max
    // x, max y) within a view of that size; false when none.
    bool pixelBox(const std::array<float, 4>& reach, int viewWidth, int viewHeight, std::array<int, 4>& box) const;
    // `reach` grown by the canvas rectangle the vertices of `call` reach (covers included).
    std::array<float, 4> callReach(const Call& call, std::array<float, 4> reach) const;
    // A reach (min x, min y, max x, max y) that holds nothing yet.
    static constexpr std::array<float, 4> kNoReach{1e30f, 1e30f, -1e30f, -1e30f};
    void drawCommand(const Call& call);
    void checkError(const char* step) const;

    int m_flags;
    bool m_flip;
    GLuint m_targetFramebuffer;
    GLuint m_stencilRenderbuffer;
    std::shared_ptr<VectorShaderSet> m_shaders;
    VectorShader* m_program = nullptr;  // in use during a flush
    uint64_t m_flushSerial = 0;
    std::array<uint64_t, VectorShaderSet::kVariants> m_programSerial{};
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    GLenum m_indexType = GL_UNSIGNED_SHORT;
    bool m_derivatives = false;  // OES_standard_derivatives, which disc edges need
    std::vector<Texture> m_textures;
    int m_lastTextureId = 0;
    std::vector<Call> m_calls;
    std::vector<PathRecord> m_paths;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<uint16_t> m_shortIndices;
    std::vector<uint16_t> m_quadIndices;  // 2-1-0 1-2-3 for as many quads as one draw takes
    std::vector<FragmentRecord> m_uniforms;
    std::vector<float> m_polygonPoints;  // x, y pairs of thin polygon calls
    std::vector<std::unique_ptr<QueuedDrawCommand>> m_commands;
    size_t m_commandVertices = 0;  // of the quads m_commands draw
    std::vector<Call> m_clipStack;
    ClipLayer m_clipLayer;
    Layer m_clipMask;  // coverage of the clip stack, for clips with anti-aliased edges
    bool m_antialiasedClips = false;  // the open frame has such a clip
    Layer m_shapeLayer;      // where draws of whole-canvas composites go first
    Layer m_canvasCopy;      // what a blend mode mixes the shape layer with
    // Framebuffer pixels (x, y, width, height) of the shape layer that may hold a draw; the rest
    // is clear. Blend modes clear and read only what their draw reached.
    std::array<int, 4> m_shapeDirty{};
    // Canvas rectangle the quads drawn since it was reset reach (min x, min y, max x, max y).
    std::array<float, 4> m_quadReach{};
    bool m_trackQuads = false;
    // Framebuffer boxes of the blend run being drawn, one a call (empty for one that reaches none).
    std::vector<std::array<int, 4>> m_runBoxes;
    int m_viewQuad = -1;     // first vertex of the view quad in this frame, or none
    bool m_clipped = false;  // the open frame has a clip
    int m_openClips = 0;     // clips of the open frame not ended yet
    // Calls that still take paths: the last one, or the fill and stroke calls of one run of an
    // opaque plain paint (their order cannot show, so paths of both kinds gather in two calls).
    std::vector<size_t> m_open;
    float m_view[2] = {0, 0};
    bool m_softwareRaster = false;
    SoftwareLayer m_software;

    // Caches of the flush.
    GLuint m_boundTexture = 0;
    GLuint m_stencilMask = 0;
    GLenum m_stencilFunc = 0;
    GLint m_stencilRef = 0;
    GLuint m_stencilFuncMask = 0;
    std::array<GLenum, 4> m_blend{};
    int m_bufferBase = -1;  // base vertex the attribute pointers are set for; -1: client arrays
    bool m_bufferPaired = false;  // the pointers are set for paired vertices
};

// The renderer of a 2D canvas: its GL back end drawing into `targetFramebuffer`, and the vector
// context over it. None when the program cannot be built.
std::unique_ptr<VectorContext> createRenderer(int flags, bool flip, GLuint targetFramebuffer,
                                              GLuint stencilRenderbuffer,
                                              std::shared_ptr<VectorShaderSet> shaders = nullptr);

}  // namespace tavix
