/*
 * Records one frame as a list of 32-bit command words plus a vertex array and a 16-bit index
 * array, for a subclass to execute in one pass. `begin` resets every position to 1, because
 * element 0 of each array is a header, and writes an index-mode command and an open upload pair.
 * The writers append commands through `write`, which grows the word list as needed. `flush` closes
 * the pending upload pair and fills the three headers. When the arrays fill, `restartRecording`
 * flushes, executes and begins again, and a file-scope pointer names the most recently constructed
 * renderer.
 */
#include "runtime/render/displaylist/renderer/Renderer.h"

#include "runtime/core/Log.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/RenderBuffer.h"
#include "runtime/render/displaylist/renderer/RenderWalk.h"

#include <algorithm>
#include <cstring>

namespace tavix {

namespace {

// Set by every constructor and cleared only by the destructor of that same renderer, so destroying
// an older renderer leaves a newer one current.
Renderer* g_current = nullptr;

}  // namespace

// The command list starts with kInitialCommandWords zero words. The vertex and index arrays are
// zero-filled by the trailing `()` and keep their fixed sizes for the renderer's life.
Renderer::Renderer(DisplayList* list)
    : m_list(list),
      m_commands(kInitialCommandWords, 0),
      m_vertices(new float[kVertexFloats]()),
      m_indices(new uint16_t[kIndexCount]()),
      m_screenState(std::make_unique<RenderState>()),
      m_state(m_screenState.get()) {
    g_current = this;
}

Renderer::~Renderer() {
    if (g_current == this) {
        g_current = nullptr;
    }
}

// A reader of the command list steps by this value. Ids missing from the enum (3, 13 and 16 to 18)
// return 0, and stepping by 0 would never advance.
size_t renderCommandLength(int32_t id) {
    switch (id) {
        case RenderScissorOff:
        case RenderStencilOn:
        case RenderStencilOff:
            return 1;
        case RenderBlend:
        case RenderPushMask:
        case RenderPopMask:
        case RenderIndexMode:
            return 2;
        case RenderClear:
        case RenderUploadVertices:
        case RenderDrawBuffer:
        case RenderDrawText:
        case RenderDrawGraphics:
        case RenderUploadIndices:
        case RenderSmoothing:
            return 3;
        case RenderDraw:
        case RenderTarget:
        case RenderResizeBuffer:
        case RenderClearBuffers:
        case RenderDrawBufferFiltered:
        case RenderDrawTextFiltered:
        case RenderDrawGraphicsFiltered:
            return 4;
        case RenderScissorOn:
        case RenderDrawFiltered:
            return 5;
        default:
            return 0;
    }
}

Renderer* Renderer::current() {
    return g_current;
}

// Only the screen size survives the reset. m_state must be repointed because assigning the new
// unique_ptr frees the old state it pointed to.
void Renderer::init() {
    const float width = m_screenState->width;
    const float height = m_screenState->height;
    m_screenState = std::make_unique<RenderState>();
    m_screenState->width = width;
    m_screenState->height = height;
    m_state = m_screenState.get();
}

RenderBuffer* Renderer::createRenderBuffer() {
    return new RenderBuffer();
}

// Positions start at 1 because `flush` writes the headers into element 0.
void Renderer::begin() {
    m_commandsUsed = 1;
    m_lastDraw = 0;
    m_pendingUpload = 0;
    m_vertexIndex = 1;
    m_floatsSinceUpload = 1;
    m_indexIndex = 1;
    m_pointLooks.clear();
    // Flag 0 means quad indices. The flag word's position is m_commandsUsed - 1 after this
    // two-word write, so `useCustomIndices` can turn it to 1 if a mesh is recorded.
    write({RenderIndexMode, 0});
    m_indexModeFlag = m_commandsUsed - 1;
    writeUploadPair();
}

// Example: 10 quads leave m_vertexIndex at 1 + 10 * 20 = 201, so the header is 200 / 5 = 40
// vertices. They leave m_indexIndex at 61, so the index header is 60 / 3 = 20 triangles. The
// command header counts every used word, the header included.
void Renderer::flush() {
    patchUploadPair();
    const float vertices = static_cast<float>((m_vertexIndex - 1) / kFloatsPerVertex);
    m_vertices[0] = vertices;
    m_indices[0] = static_cast<uint16_t>((m_indexIndex - 1) / 3);
    m_commands[0] = static_cast<int32_t>(m_commandsUsed);
}

void Renderer::restartRecording() {
    // The qualified call bypasses virtual dispatch, so a subclass's `flush` override is not run
    // here. `begin` then resets the positions but keeps m_state and m_blendMode.
    Renderer::flush();
    executeRecording();
    begin();
}

void Renderer::resize(float width, float height) {
    m_screenState->width = width;
    m_screenState->height = height;
}

void Renderer::render(DisplayNode& node, const Matrix& matrix) {
    RenderState& screen = *m_screenState;
    m_state = &screen;
    const Matrix saved = screen.matrix;
    // `matrix` is applied first and the screen matrix after it.
    screen.matrix = matrix.then(screen.matrix);
    RenderWalk(*this).walk(node, screen, 0, 0);
    // Restored rather than multiplied by the inverse, which would drift.
    screen.matrix = saved;
}

// ---- command words ------------------------------------------------------------------------------

void Renderer::grow(size_t needed) {
    // Examples: 2000 words grow to 3000. 600000 words would become 900000 and are capped at
    // 800000. Once at 800000 or more, the list grows by half, so 800000 becomes 1200000. The
    // result is always at least needed + 10.
    const size_t capacity = m_commands.size();
    // Past the usual limit the list keeps growing by half: growing by what one write needs would
    // copy the whole list on every write.
    size_t next = capacity >= kMostCommandWords ? capacity + capacity / 2
                                                : std::min(capacity * 3 / 2, kMostCommandWords);
    next = std::max(next, needed + 10);
    logMessage(LogDebug, "resize cmd buffer: %d -> %d", static_cast<int>(capacity), static_cast<int>(next));
    m_commands.resize(next, 0);
}

void Renderer::write(std::initializer_list<int32_t> words) {
    // No command is longer than six words and ten stay free, so the write fits.
    for (int32_t word : words) {
        m_commands[m_commandsUsed++] = word;
    }
    // The initial size is 2000, so size() - 10 cannot underflow. Checking after each write keeps
    // at least ten free words, and the longest command is five words.
    if (m_commandsUsed > m_commands.size() - 10) {
        grow(m_commandsUsed);
    }
}

namespace {

// Width, height and scissor values travel in the integer list as their raw bit patterns, and
// memcpy avoids the undefined behaviour of a pointer cast.
int32_t floatWord(float value) {
    int32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

int32_t filterId(const FilterRecord* filter) {
    // Word 0 stands for no filter.
    return filter ? filter->id() : 0;
}

}  // namespace

void Renderer::writeClear() {
    write({RenderClear, 1, 1});
}

void Renderer::writeDraw(int32_t bitmapDataId, int32_t triangles, const FilterRecord* filter) {
    if (filter) {
        write({RenderDrawFiltered, bitmapDataId, triangles, filterId(filter), 0});
        // A filtered draw clears the merge position, so the next plain draw cannot be merged into
        // one before it.
        m_lastDraw = 0;
        return;
    }
    // `m_lastDraw + 4 == m_commandsUsed` holds only while that four-word draw is still the last
    // command. Example: a draw at position 50 leaves 54 used, and a second draw of the same bitmap
    // data adds its triangles to word 52.
    if (m_lastDraw != 0 && m_lastDraw + 4 == m_commandsUsed && m_commands[m_lastDraw + 1] == bitmapDataId) {
        m_commands[m_lastDraw + 2] += triangles;
        return;
    }
    m_lastDraw = m_commandsUsed;
    write({RenderDraw, bitmapDataId, triangles, 0});
}

void Renderer::writeDrawBuffer(int32_t renderBufferId, const FilterRecord* filter) {
    if (filter) {
        write({RenderDrawBufferFiltered, renderBufferId, 2, filterId(filter)});
    } else {
        write({RenderDrawBuffer, renderBufferId, 2});
    }
}

void Renderer::writeDrawText(int32_t nodeId, const FilterRecord* filter) {
    if (filter) {
        write({RenderDrawTextFiltered, nodeId, 2, filterId(filter)});
    } else {
        write({RenderDrawText, nodeId, 2});
    }
}

void Renderer::writeDrawGraphics(int32_t nodeId, const FilterRecord* filter) {
    if (filter) {
        write({RenderDrawGraphicsFiltered, nodeId, 2, filterId(filter)});
    } else {
        write({RenderDrawGraphics, nodeId, 2});
    }
}

void Renderer::writeTarget(int32_t renderBufferId, float width, float height) {
    write({RenderTarget, renderBufferId, floatWord(width), floatWord(height)});
}

void Renderer::writeResizeBuffer(int32_t renderBufferId, float width, float height) {
    write({RenderResizeBuffer, renderBufferId, floatWord(width), floatWord(height)});
}

void Renderer::writeScissorOn(float x, float y, float width, float height) {
    write({RenderScissorOn, floatWord(x), floatWord(y), floatWord(width), floatWord(height)});
}

void Renderer::writeScissorOff() {
    write({RenderScissorOff});
}

void Renderer::writeStencilOn() {
    write({RenderStencilOn});
}

void Renderer::writeStencilOff() {
    write({RenderStencilOff});
}

void Renderer::writePushMask(int32_t depth) {
    write({RenderPushMask, depth});
}

void Renderer::writePopMask(int32_t depth) {
    write({RenderPopMask, depth});
}

void Renderer::writeClearBuffers(bool colour, bool depth, bool stencil) {
    write({RenderClearBuffers, colour ? 1 : 0, depth ? 1 : 0, stencil ? 1 : 0});
}

void Renderer::writeSmoothing(int32_t bitmapDataId, bool smoothing) {
    write({RenderSmoothing, bitmapDataId, smoothing ? 1 : 0});
}

void Renderer::setBlendMode(int32_t mode) {
    // m_blendMode starts at 0 and `begin` does not reset it, so mode 0 is never written until
    // another mode has been set.
    if (mode != m_blendMode) {
        m_blendMode = mode;
        write({RenderBlend, mode});
    }
}

// The vertex command [14, from, to] is followed by [26, from, to]. With the vertex "to" word at p,
// the index "to" word is at p + 3.
void Renderer::patchUploadPair() {
    if (m_pendingUpload != 0) {
        m_commands[m_pendingUpload] = static_cast<int32_t>(m_vertexIndex);
        m_commands[m_pendingUpload + 3] = static_cast<int32_t>(m_indexIndex);
    }
}

void Renderer::writeUploadPair() {
    // Each new pair starts where the previous one ends, so successive pairs cover the arrays
    // without gaps or overlap.
    patchUploadPair();
    write({RenderUploadVertices, static_cast<int32_t>(m_vertexIndex), 0});
    m_pendingUpload = m_commandsUsed - 1;
    write({RenderUploadIndices, static_cast<int32_t>(m_indexIndex), 0});
    // Restarting at 1 makes quad vertex numbers start again from 0 in the new range, which keeps
    // them within 16 bits.
    m_floatsSinceUpload = 1;
}

void Renderer::useCustomIndices() {
    // The guard covers a call made before any `begin` has recorded the flag's position.
    if (m_indexModeFlag != 0) {
        m_commands[m_indexModeFlag] = 1;
    }
}

}  // namespace tavix
