#pragma once

#include "runtime/render/displaylist/BitmapData.h"
#include "runtime/render/displaylist/NativeRenderer.h"
#include "runtime/render/displaylist/renderer/RenderState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavix {

class Canvas2dContext;
class DisplayList;
class FilterRecord;
class GraphicsNode;
class TextNode;

// Ids of the recorded render commands; each command's words count the id word.
enum RenderCommand : int32_t {
    RenderClear = 0,             // [0, 1, 1]
    RenderDraw = 1,              // [1, bitmap data, triangles, 0]
    RenderBlend = 2,             // [2, mode]
    RenderTarget = 4,            // [4, render buffer (0: screen or active buffer), width, height]
    RenderResizeBuffer = 5,      // [5, render buffer, width, height]
    RenderScissorOn = 6,         // [6, x, -bottom, width, height]
    RenderScissorOff = 7,        // [7]
    RenderStencilOn = 8,         // [8]
    RenderStencilOff = 9,        // [9]
    RenderPushMask = 10,         // [10, depth]
    RenderPopMask = 11,          // [11, depth]
    RenderClearBuffers = 12,     // [12, colour, depth, stencil]
    RenderUploadVertices = 14,   // [14, from, to]
    RenderDrawBuffer = 15,       // [15, render buffer, 2]
    RenderDrawFiltered = 19,     // [19, bitmap data, triangles, filter, 0]
    RenderDrawBufferFiltered = 20,  // [20, render buffer, 2, filter]
    RenderDrawText = 21,         // [21, node, 2]
    RenderDrawGraphics = 22,     // [22, node, 2]
    RenderDrawTextFiltered = 23,    // [23, node, 2, filter]
    RenderDrawGraphicsFiltered = 24,  // [24, node, 2, filter]
    RenderIndexMode = 25,        // [25, flag]
    RenderUploadIndices = 26,    // [26, from, to]
    RenderSmoothing = 27,        // [27, bitmap data, flag]
};

// Words of a render command, the id included; 0 for ids that are no command.
size_t renderCommandLength(int32_t id);

// The recording half of the display list's renderer. The render walk visits the tree and records
// quads and mesh triangles into a vertex and an index array and render commands into a word list;
// a subclass executes the list in one pass at `flush`. Nothing here touches GL. Element 0 of each
// array is a header; data starts at element 1. Main thread only.
class Renderer : public NativeRenderer {
public:
    static constexpr size_t kInitialCommandWords = 2000;
    static constexpr size_t kMostCommandWords = 800000;
    static constexpr size_t kFloatsPerVertex = 5;
    static constexpr size_t kFloatsPerQuad = 4 * kFloatsPerVertex;
    // Quads of one upload range: as many as 16-bit indices can name below 0xFFFF, so a stage of
    // thousands of bitmaps of one texture is one draw (with a threaded GL driver, each large
    // upload after the first makes the caller run the draws queued before it).
    static constexpr size_t kQuadsPerUpload = 16383;
    // Two full upload ranges and the header.
    static constexpr size_t kVertexFloats = 2 * kQuadsPerUpload * kFloatsPerQuad + 1;
    static constexpr size_t kIndexCount = 800000;

    // `list` (may be null) receives the walk's temporary render buffers for release after the
    // frame. The renderer made last is the process's current one until it goes.
    explicit Renderer(DisplayList* list);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* current();

    // ---- NativeRenderer
    // A fresh screen state, made current.
    void init() override;
    void begin() override;
    void clear() override { writeClear(); }
    // Draws `node` with `matrix` applied before the screen state's.
    void render(DisplayNode& node, const Matrix& matrix) override;
    // Finishes the recording: patches the last upload pair and writes the array headers.
    void flush() override;
    void resize(float width, float height) override;
    void activeBuffer(int32_t, int32_t, int32_t) override {}
    void getPixels(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t) override {}
    RenderBuffer* createRenderBuffer() override;

    // The 2D context text is measured and rasterised with; none without GL.
    virtual Canvas2dContext* textContext() { return nullptr; }

    // ---- the recording as it stands
    const int32_t* commandWords() const { return m_commands.data(); }
    size_t commandWordsUsed() const { return m_commandsUsed; }
    size_t commandCapacity() const { return m_commands.size(); }
    const float* vertexArray() const { return m_vertices.get(); }
    size_t vertexFloatsUsed() const { return m_vertexIndex; }
    const uint16_t* indexArray() const { return m_indices.get(); }
    size_t indicesUsed() const { return m_indexIndex; }

    // ---- walk state
    RenderState& state() { return *m_state; }
    RenderState& screenState() { return *m_screenState; }
    void setState(RenderState& state) { m_state = &state; }
    int32_t blendMode() const { return m_blendMode; }
    // Writes [2, mode] when the mode changes.
    void setBlendMode(int32_t mode);
    float drawOffsetX = 0;
    float drawOffsetY = 0;

    // ---- command writers
    void writeClear();
    // Grows the previous draw of the same bitmap data (when it is the last command) instead of
    // writing another; with a filter a filtered draw is written.
    void writeDraw(int32_t bitmapDataId, int32_t triangles, const FilterRecord* filter);
    void writeDrawBuffer(int32_t renderBufferId, const FilterRecord* filter);
    void writeDrawText(int32_t nodeId, const FilterRecord* filter);
    void writeDrawGraphics(int32_t nodeId, const FilterRecord* filter);
    void writeTarget(int32_t renderBufferId, float width, float height);
    void writeResizeBuffer(int32_t renderBufferId, float width, float height);
    void writeScissorOn(float x, float y, float width, float height);
    void writeScissorOff();
    void writeStencilOn();
    void writeStencilOff();
    void writePushMask(int32_t depth);
    void writePopMask(int32_t depth);
    void writeClearBuffers(bool colour, bool depth, bool stencil);
    void writeSmoothing(int32_t bitmapDataId, bool smoothing);
    // Closes the pending upload pair at the current positions and opens a new one.
    void writeUploadPair();
    // The frame's draws use recorded indices (a mesh was recorded).
    void useCustomIndices();

    // ---- geometry
    // One quad of the source rectangle (texture pixels; `rotated`: stored turned by 90 degrees)
    // over the destination rectangle (local units), for a texture of `textureWidth` x
    // `textureHeight`, through the current state's matrix, alpha and tint.
    void drawQuad(bool rotated, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh,
                  float textureWidth, float textureHeight);
    // The mesh's triangles placed by a draw item's quad (vertices scaled by target / source size);
    // false (nothing recorded) when the mesh is larger than the empty arrays.
    bool drawMesh(const std::vector<float>& uvs, const std::vector<float>& vertices,
                  const std::vector<float>& indices, bool rotated, const Quad& region);
    // ---- quads as points
    // Opaque white quads of a size the shared point program draws are marked as they are
    // recorded, so the executor need not read them back: by quad (its first vertex at
    // 1 + quad * kFloatsPerQuad) a tag, 0 for none, else twice the number of the quad's look plus
    // one between pixels (quadpoint::kBetweenPixels), and the point's centre. Looks (size, then the
    // texture rectangle: left, top, width, height) are numbered from 1 in the recording.
    using PointLook = std::array<float, 5>;
    static constexpr size_t kQuadSlots = kVertexFloats / kFloatsPerQuad;
    // Whether the walk marks quads (off: every tag reads 0).
    bool pointTagging() const { return m_pointTags != nullptr && m_tagPoints; }
    const uint32_t* pointTags() const { return m_pointTags.get(); }
    const float* pointCentres() const { return m_pointCentres.get(); }
    // The look a tag names; null when it names none of this recording's.
    const PointLook* pointLook(uint32_t tag) const {
        const size_t number = tag >> 1;
        return number >= 1 && number <= m_pointLooks.size() ? &m_pointLooks[number - 1] : nullptr;
    }

    // The vertex colour of the current state: premultiplied RGBA bytes.
    uint32_t vertexColour() const;
    static uint32_t vertexColour(float alpha, int32_t tint);

    // ---- targets
    // A new target of the size (0 becomes 1) with a render buffer of its own, made current.
    std::unique_ptr<RenderState> newTarget(float width, float height);
    // Makes `target` current and records the switch to it.
    void useTarget(RenderState& target);
    // The target's buffer goes with the frame's releases.
    void freeTarget(std::unique_ptr<RenderState> target);

protected:
    // Runs what was recorded so far (the arrays are full). The base has nothing to run it on.
    virtual void executeRecording() {}
    // The render buffer of a new target, entered in the render-buffer table.
    virtual RenderBuffer* makeTargetBuffer() { return createRenderBuffer(); }
    // Makes the texture of a text node or of graphics; whether there is one. `ownTexture`: the
    // text is drawn through a filter, which samples around it, so it may not share a texture.
    virtual bool rasteriseText(TextNode&, bool /*ownTexture*/) { return true; }
    virtual bool rasteriseGraphics(GraphicsNode&) { return true; }

    DisplayList* displayList() const { return m_list; }
    // Marks quads drawable as points from now on (the executor draws points).
    void setPointTagging(bool on);
    // The recording is executed and a new one begins, keeping the walk's state.
    void restartRecording();

private:
    friend class RenderWalk;

    void write(std::initializer_list<int32_t> words);
    void writeFloatWord(float value);
    void grow(size_t needed);
    void patchUploadPair();
    void writeVertex(float x, float y, float u, float v, uint32_t colour);
    // Tags the quad just written from `at` in the vertex array.
    void tagPoint(size_t at, uint32_t colour);

    DisplayList* m_list;
    std::vector<int32_t> m_commands;
    size_t m_commandsUsed = 1;
    // Position of the last one-texture draw (0: none) for merging.
    size_t m_lastDraw = 0;
    // Position of the pending upload pair's vertex "to" word (0: none).
    size_t m_pendingUpload = 0;
    // Position of the flag word of the frame's custom-index command.
    size_t m_indexModeFlag = 0;
    std::unique_ptr<float[]> m_vertices;
    size_t m_vertexIndex = 1;
    size_t m_floatsSinceUpload = 1;
    std::unique_ptr<uint16_t[]> m_indices;
    size_t m_indexIndex = 1;
    int32_t m_blendMode = 0;
    bool m_tagPoints = false;
    std::unique_ptr<uint32_t[]> m_pointTags;
    std::unique_ptr<float[]> m_pointCentres;
    std::vector<PointLook> m_pointLooks;
    std::unique_ptr<RenderState> m_screenState;
    RenderState* m_state = nullptr;
};

}  // namespace tavix
