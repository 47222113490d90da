#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/TextMeasure.h"
#include "runtime/render/displaylist/renderer/ProgramCache.h"
#include "runtime/render/displaylist/renderer/Renderer.h"
#include "runtime/render/displaylist/renderer/ScratchFloats.h"

#include <GLES2/gl2.h>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavix {

class Canvas2dContext;
class CoverageClips;
class CoveredPixels;
class GLRenderBuffer;
class GraphicsNode;
class TextAtlas;
class WebGLBuffer;
class WebGLContext;
class WebGLTexture;
struct ProgramRecord;

// A quad of a draw that the arrangement of quads left triangles among points looks at: one left
// triangles, or a point near one, with the whole pixels it may touch (left, top, right, bottom).
struct NearQuad {
    uint32_t index = 0;
    // False for a quad whose corners are not all finite.
    bool bounded = true;
    std::array<int, 4> box{};
};

// The display list's renderer on GL: executes its own recorded command list through a WebGL
// context of its own on the main GL context (the screen's framebuffer is that context's drawing
// buffer), owns the vertex buffer, the index buffer with the quad pattern, the shader programs,
// the render buffers' GL objects and the textures made from bitmap data, and rasterises text and
// graphics with a 2D context. It measures text for text layout while it lives. Main thread only.
class OpenGLRenderer final : public Renderer, public TextMeasurer {
public:
    explicit OpenGLRenderer(DisplayList& list);
    ~OpenGLRenderer() override;

    // The factory nrInit makes renderers with.
    static std::unique_ptr<NativeRenderer> make(DisplayList& list);

    void init() override;
    void begin() override;
    // Finishes the recording, executes it, then runs the display list's release queue.
    void flush() override;
    void resize(float width, float height) override;
    void activeBuffer(int32_t id, int32_t width, int32_t height) override;
    void getPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out, size_t length) override;
    RenderBuffer* createRenderBuffer() override;
    Canvas2dContext* textContext() override;

    float measureTextWidth(const std::string& text, const std::string& font, bool bold, bool italic,
                           float size) override;
    int32_t cutTextWithWidth(const std::string& text, const std::string& font, bool bold, bool italic, float width,
                             float size) override;

    WebGLContext* glContext() const { return m_context.get(); }
    ProgramCache* programs() const { return m_programs.get(); }
    float viewportWidth() const { return m_viewportWidth; }
    float viewportHeight() const { return m_viewportHeight; }
    // The texture of a bitmap data, made on first use and kept in its entry; null when the id is
    // not live or has nothing to make one from.
    WebGLTexture* getTexture(int32_t bitmapDataId);
    // The render buffer whose framebuffer draws go to; null for the screen.
    GLRenderBuffer* boundBuffer() const { return m_boundBuffer; }
    // GL draw calls the executor made since the recording began.
    size_t drawCalls() const { return m_drawCalls; }
    // Whether text rasters go into the shared text atlas (on by default; off, each text node
    // has a texture of its own).
    void setTextAtlasEnabled(bool enabled) { m_textAtlasEnabled = enabled; }
    const TextAtlas* textAtlas() const { return m_textAtlas.get(); }
    // Whether small square bitmaps are drawn as one GL point each in place of two triangles (the
    // same pixels, half the primitives to set up): on by default on llvmpipe, where that set-up
    // is most of a tiny bitmap's cost.
    void setPointSpritesEnabled(bool enabled) { m_pointSprites = enabled; }
    bool pointSpritesEnabled() const { return m_pointSprites; }
    // Runs of points and of triangles a draw may take turns in before short runs of points are
    // drawn as triangles (each draw costs the driver about a hundred quads' difference).
    void setMostPointRuns(size_t runs) { m_mostPointRuns = runs; }
    // Quads the executor drew as points since the recording began, and how many points it took
    // from the walk's tags without reading their quads (a few may go as triangles after all).
    size_t pointQuads() const { return m_pointQuads; }
    size_t taggedPointQuads() const { return m_taggedPointQuads; }
    // Whether the walk tags quads drawable as points (on by default; off, the executor reads every
    // quad back), from the next recording on.
    void setPointTagsUsed(bool used) { m_pointTagsUsed = used; }

protected:
    void executeRecording() override;
    bool rasteriseText(TextNode& node, bool ownTexture) override;
    bool rasteriseGraphics(GraphicsNode& graphics) override;

private:
    WebGLTexture* makeTexture(int32_t bitmapDataId, bool withAlphaMask);
    void setViewport(float width, float height);
    void bindScreen();
    void bindBuffer(GLRenderBuffer& buffer);
    void uploadQuadIndices();
    void prepareExecution();
    // Sends the recording's vertex array up, once a recording, before the first draw that reads it.
    void uploadVertices();
    // Points the program's attributes at the vertex buffer from `m_vertexBase` on.
    void pointAttributes(ProgramRecord& program);
    void setBlendMode(int32_t mode, bool force);
    void useProgram(ProgramRecord& program);
    void setUniforms(ProgramRecord& program, const FilterRecord* filter, float textureWidth, float textureHeight);
    // Draws with the index buffer bound: drawElements from the recording's vertices (sent up
    // first if they are not yet), drawPattern from whatever the attributes point at.
    void drawElements(int32_t indices, size_t offset);
    void drawPattern(int32_t indices, size_t offset);
    // Whether every vertex the draw of `indexCount` indices at `offset` uses is opaque white.
    bool drawIsOpaqueWhite(size_t offset, int32_t indexCount);
    // Whether the `count` vertices from `vertices` are all opaque white.
    static bool opaqueWhite(const float* vertices, size_t count);
    // Whether vertices [first, end) of the upload range are all opaque white.
    bool verticesAreOpaqueWhite(size_t first, size_t end) const;
    void drawTexture(WebGLTexture* texture, int32_t triangles, size_t offset);
    // Draws the quads of a plain texture draw (the texture bound), those a point covers alike as
    // points and the rest as triangles with the texture program, every pixel seeing its quads in
    // their order; false (nothing drawn) when no quad may be a point.
    // Quads between pixels may be points when the texture is `smoothed`.
    bool drawQuadsAsPoints(int32_t triangles, size_t offset, bool smoothed);
    // The draw's `quads` as points of one look from the centres the walk tagged them with.
    void drawTaggedPoints(const float* centres, size_t quads, const PointLook& look);
    void drawPoints(size_t first, size_t count);
    // Sends `bytes` from `data` into a new store of the bound array buffer, in calls a threaded
    // GL driver queues.
    void uploadInPieces(const void* data, size_t bytes);
    // Draws `count` of the draw's quads left triangles from quad `first` with `program`.
    void drawTriangleQuads(ProgramRecord& program, size_t first, size_t count);
    // A draw of `texture` joins the queued one when it continues it (same texture, the next
    // indices); otherwise the queued one is drawn and this one queued. Any other command draws
    // the queued one first.
    void queueDraw(WebGLTexture* texture, int32_t triangles, size_t offset);
    void drawQueued();
    void drawFiltered(WebGLTexture* texture, const FilterRecord* filter, int32_t triangles, size_t offset,
                      float textureWidth, float textureHeight);
    void drawStencil(int32_t depth, bool push, size_t offset);
    // Clip rectangles (the quad recorded at index `offset`): through the stencil on whole pixels,
    // else by coverage (CoverageClips). A pop's `depth` is the walk's, -1 for the outermost clip.
    void pushClip(size_t offset);
    void popClip(int32_t depth, size_t offset);
    // The stencil on and cleared for the first stencil clip inside clips by coverage only.
    void startStencil();
    // Whether the stencil-on command before `at` starts a clip by coverage, which needs the
    // stencil neither on nor cleared.
    bool coverageClipFollows(const int32_t* words, size_t at, size_t used, size_t offset) const;
    // The corners of the clip quad recorded at index `offset`; false when it is not in the arrays.
    bool clipCorners(size_t offset, std::array<float, 8>& corners) const;
    // The GL scissor: the walk's scissor and the box the bound target's coverage clips reach, so
    // pixels no clip reaches are not shaded.
    void applyScissor();
    // `program`, or its variant clipped by the bound target's coverage clips.
    ProgramRecord& clipped(ProgramRecord& program);
    // The clips' uniforms on `program` (current, from clipped; setUniforms sets them).
    void setClipUniforms(ProgramRecord& program);
    void drawPaths(Canvas2dContext& context, const GraphicsNode& graphics);
    // Gives the node the 2D context's picture: a place in the text atlas, or a texture of its own.
    void storeTextRaster(TextNode& node, Canvas2dContext& context, bool ownTexture);

    DisplayList& m_list;
    ObjectRef<WebGLContext> m_context;
    std::unique_ptr<ProgramCache> m_programs;
    ObjectRef<WebGLBuffer> m_vertexBuffer;
    ObjectRef<WebGLBuffer> m_indexBuffer;
    // Points of the draw being made, then the vertices of its quads left triangles, and the store
    // they go up in.
    ObjectRef<WebGLBuffer> m_pointBuffer;
    ScratchFloats m_points;
    // Whether the draw's points went up as centres alone, and then the size and texture
    // rectangle they share.
    bool m_pointsCentresOnly = false;
    std::array<float, 5> m_pointLook{};
    // How each quad of the draw goes, and the pixels the quads after one cover: the quads that
    // must stay triangles go before or after the points where nothing covers them.
    std::vector<uint8_t> m_quadWays;
    // The quads the arrangement of triangles among points looks at (OpenGLRendererPoints.cpp).
    std::vector<NearQuad> m_nearQuads;
    std::unique_ptr<CoveredPixels> m_coveredPixels;
    std::unique_ptr<CoverageClips> m_clips;
    // Index position where the upload range's recorded indices start.
    size_t m_indexRangeFrom = 0;
    // A clip by coverage begins: the stencil clear recorded for it is left out.
    bool m_skipStencilClear = false;
    // The walk's scissor box while m_scissorOn.
    std::array<int, 4> m_scissorBox{};
    // Where the vertices of the draw's quads left triangles start in the point store (bytes).
    size_t m_triangleBase = 0;
    bool m_pointSprites = false;
    size_t m_mostPointRuns = 16;
    // The largest point GL draws; points need the scissor and the stencil test off.
    float m_largestPoint = 1;
    bool m_scissorOn = false;
    bool m_stencilOn = false;
    size_t m_pointQuads = 0;
    size_t m_taggedPointQuads = 0;
    bool m_pointTagsUsed = true;
    ObjectRef<Canvas2dContext> m_textContext;
    std::unique_ptr<TextAtlas> m_textAtlas;
    bool m_textAtlasEnabled = true;
    // The render buffer chosen by activeBuffer.
    GLRenderBuffer* m_activeBuffer = nullptr;
    // The render buffer the last target command made current; null for the screen.
    GLRenderBuffer* m_currentTarget = nullptr;
    GLRenderBuffer* m_boundBuffer = nullptr;
    float m_viewportWidth = 2;
    float m_viewportHeight = 2;
    ProgramRecord* m_currentProgram = nullptr;
    GLenum m_blendSource = GL_ONE;
    GLenum m_blendDestination = GL_ONE_MINUS_SRC_ALPHA;
    int32_t m_blendAtBegin = 0;
    // The stencil reference each target's mask pushes and pops left, for when it becomes the
    // target again (null: the screen).
    std::unordered_map<const GLRenderBuffer*, GLint> m_stencilRefs;
    bool m_quadIndicesIntact = true;
    // The executor's upload range: where the uploaded vertices start in the vertex array, how
    // many floats, and whether the frame's draws use recorded indices.
    size_t m_rangeFrom = 0;
    size_t m_rangeFloats = 0;
    // Byte offset in the vertex buffer of the upload range the draws read.
    size_t m_vertexBase = 0;
    // Floats of the recording's vertex array to send up, and whether they went up.
    size_t m_verticesToUpload = 0;
    bool m_verticesUploaded = false;
    bool m_customIndices = false;
    // With recorded indices, whether the whole range is opaque white (worked out on first need).
    std::optional<bool> m_rangeOpaqueWhite;
    size_t m_drawCalls = 0;
    WebGLTexture* m_queuedTexture = nullptr;
    int32_t m_queuedTriangles = 0;
    size_t m_queuedOffset = 0;
    bool m_hasPendingSize = false;
    float m_pendingWidth = 0;
    float m_pendingHeight = 0;
};

}  // namespace tavix
