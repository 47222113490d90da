/*
 * Drives the display list's renderer through a WebGL context that it makes lazily: the first
 * begin() or textContext() runs init(). init() sets blend, depth and cull state, creates the
 * vertex, index and point buffers, uploads the shared quad index pattern and makes the texture
 * program current. A resize that arrives before the context exists is stored and replayed at the
 * end of init(). activeBuffer() switches drawing between the screen and a render buffer, keeping
 * the framebuffer binding, the viewport and the current program's projection in step. Text is
 * measured and cut with a 2D context created in init().
 */
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"

#include "runtime/core/Log.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/renderer/CoverageClips.h"
#include "runtime/render/displaylist/renderer/CoveredPixels.h"
#include "runtime/render/displaylist/renderer/GLRenderBuffer.h"
#include "runtime/render/displaylist/renderer/TextAtlas.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace tavix {

namespace {

// The attribute flags of the renderer's context: alpha, antialias and stencil (masks draw into the screen's
// stencil buffer; nothing uses depth, so the screen gets none).
constexpr int kContextFlags = 11;
// A size that small has no text to measure.
constexpr float kNoSize = 1e-5f;

}  // namespace

// Registers itself as the text measurer. The destructor unregisters only if no other measurer
// replaced it since.
OpenGLRenderer::OpenGLRenderer(DisplayList& list) : Renderer(&list), m_list(list) {
    setTextMeasurer(this);
}

std::unique_ptr<NativeRenderer> OpenGLRenderer::make(DisplayList& list) {
    return std::make_unique<OpenGLRenderer>(list);
}

OpenGLRenderer::~OpenGLRenderer() {
    if (textMeasurer() == this) {
        setTextMeasurer(nullptr);
    }
    // Runs only when a context exists. The context is made current first so that the deletions
    // below go to it.
    if (m_context) {
        m_context->makeCurrent();
        m_context->deleteBuffer(m_vertexBuffer.get());
        m_context->deleteBuffer(m_indexBuffer.get());
        m_context->deleteBuffer(m_pointBuffer.get());
        // The pointers into render buffers are cleared before the render buffers themselves are
        // deleted.
        m_activeBuffer = nullptr;
        m_currentTarget = nullptr;
        m_boundBuffer = nullptr;
        // Every render buffer lives on this context: none may outlive it.
        DisplayTables::deleteAllRenderBuffers();
        m_clips.reset();
        m_programs.reset();
        m_textAtlas.reset();
    }
    m_textContext.reset();
    // The context is released last, after every object that was made on it.
    m_context.reset();
}

void OpenGLRenderer::init() {
    m_context = ObjectRef<WebGLContext>::adopt(new WebGLContext(nullptr, kContextFlags));
    // Without a GL context nothing is set up and m_context is dropped, so the next begin() or
    // textContext() calls init() again.
    if (!m_context->glContext()) {
        logMessage(LogError, "OpenGLRenderer::init: no GL context to draw with");
        m_context.reset();
        return;
    }
    WebGLContext& gl = *m_context.get();
    gl.makeCurrent();
    m_programs = std::make_unique<ProgramCache>(gl);
    m_clips = std::make_unique<CoverageClips>(gl, *m_programs);
    Renderer::init();
    m_activeBuffer = nullptr;
    m_currentTarget = nullptr;
    m_boundBuffer = nullptr;
    m_currentProgram = nullptr;
    gl.disable(GL_DEPTH_TEST);
    gl.disable(GL_CULL_FACE);
    gl.enable(GL_BLEND);
    setBlendMode(0, true);
    gl.colorMask(true, true, true, true);
    gl.activeTexture(GL_TEXTURE0);
    m_vertexBuffer = ObjectRef<WebGLBuffer>::adopt(WebGLBuffer::create());
    m_indexBuffer = ObjectRef<WebGLBuffer>::adopt(WebGLBuffer::create());
    m_pointBuffer = ObjectRef<WebGLBuffer>::adopt(WebGLBuffer::create());
    GLfloat pointSizes[2] = {1, 1};
    // The {1, 1} defaults stay if the query writes nothing. Index 1 holds the largest point size.
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
    m_largestPoint = pointSizes[1];
    // Only on the software rasteriser whose points were compared with its triangles pixel by pixel.
    const auto* rendererName = reinterpret_cast<const char*>(GLState::getString(GL_RENDERER));
    m_pointSprites = rendererName && std::strstr(rendererName, "llvmpipe") != nullptr;
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    // The index buffer must be bound first, because uploadQuadIndices() fills whatever is bound to
    // ELEMENT_ARRAY_BUFFER.
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer.get());
    // The flag starts true, so it is cleared here to force the pattern to upload on this new
    // context.
    m_quadIndicesIntact = false;
    uploadQuadIndices();
    ProgramRecord& texture = m_programs->getProgram(ShaderTexture);
    useProgram(texture);
    setUniforms(texture, nullptr, -1, -1);
    // A size given before the context existed is applied now. A program is already current, so
    // setViewport() can set its projection.
    if (m_hasPendingSize) {
        m_hasPendingSize = false;
        resize(m_pendingWidth, m_pendingHeight);
    }
    m_textContext = ObjectRef<Canvas2dContext>::adopt(new Canvas2dContext(nullptr));
    m_textContext->setFontPath("Arial");
    m_textContext->setTextAlign("left");
    m_textContext->setTextBaseline("middle");
    gl.makeCurrent();
}

void OpenGLRenderer::uploadQuadIndices() {
    if (m_quadIndicesIntact) {
        return;
    }
    // Quad q uses vertices 4q to 4q+3 as the two triangles (4q, 4q+1, 4q+2) and (4q, 4q+2, 4q+3).
    // For example, quad 2 gives 8, 9, 10, 8, 10, 11.
    std::vector<uint16_t> pattern(kQuadsPerUpload * 6);
    for (size_t quad = 0; quad < kQuadsPerUpload; ++quad) {
        const auto first = static_cast<uint16_t>(quad * 4);
        uint16_t* at = pattern.data() + quad * 6;
        at[0] = first;
        at[1] = static_cast<uint16_t>(first + 1);
        at[2] = static_cast<uint16_t>(first + 2);
        at[3] = first;
        at[4] = static_cast<uint16_t>(first + 2);
        at[5] = static_cast<uint16_t>(first + 3);
    }
    // The indices are 16-bit, so they stay exact only while 4·kQuadsPerUpload − 1 ≤ 65535.
    m_context->bufferDataRaw(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pattern.size() * sizeof(uint16_t)),
                             pattern.data(), GL_STATIC_DRAW);
    m_quadIndicesIntact = true;
}

void OpenGLRenderer::begin() {
    if (!m_context) {
        init();
    } else {
        // Renders start from script, where whatever the host or another context left is current.
        m_context->makeCurrent();
    }
    // Records the blend mode in force when the recording begins.
    m_blendAtBegin = blendMode();
    m_drawCalls = 0;
    m_pointQuads = 0;
    m_taggedPointQuads = 0;
    // Tags are requested only when quads may be drawn as points at all.
    setPointTagging(m_pointSprites && m_pointTagsUsed);
    Renderer::begin();
}

void OpenGLRenderer::flush() {
    Renderer::flush();
    executeRecording();
    m_list.releaseQueue().flush();
}

void OpenGLRenderer::resize(float width, float height) {
    if (!m_context) {
        logMessage(LogError, "OpenGLRenderer::resize: gl context is null");
        // The size is kept and applied by init(). The base class's resize() is not called until
        // then.
        m_hasPendingSize = true;
        m_pendingWidth = width;
        m_pendingHeight = height;
        return;
    }
    Renderer::resize(width, height);
    // The screen becomes the target, whatever render buffer was bound before.
    m_currentTarget = nullptr;
    bindScreen();
    setViewport(width, height);
    logMessage(LogInfo, "resize: %f, %f", static_cast<double>(width), static_cast<double>(height));
}

namespace {

// Truncated toward zero and kept in GLsizei's range (sizes come from script).
GLsizei truncatedSize(float value) {
    // NaN and negative values fail this test and give 0. For example, 800.9 gives 800 and 3e9
    // gives 2147483647.
    if (!(value > 0)) {
        return 0;
    }
    return value >= 2147483647.0f ? 2147483647 : static_cast<GLsizei>(value);
}

}  // namespace

void OpenGLRenderer::setViewport(float width, float height) {
    if (!m_context) {
        logMessage(LogError, "OpenGLRenderer::setViewport: gl context is null");
        return;
    }
    m_viewportWidth = width;
    m_viewportHeight = height;
    if (m_currentProgram) {
        // Setting these to -1 makes the cached plain uniforms be set again for the new size.
        m_currentProgram->plainUniformsWidth = -1;
        m_currentProgram->plainUniformsHeight = -1;
        for (const ProgramRecord::Uniform& uniform : m_currentProgram->uniforms) {
            if (uniform.name == "projectionVector") {
                // Half the size with y negated, so 800×600 gives (400, -300).
                m_context->uniform2f(UniformLocation{uniform.location}, width * 0.5f, height * -0.5f);
            }
        }
    }
    m_context->viewport(0, 0, truncatedSize(width), truncatedSize(height));
}

void OpenGLRenderer::bindScreen() {
    m_boundBuffer = nullptr;
    m_context->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
}

void OpenGLRenderer::bindBuffer(GLRenderBuffer& buffer) {
    m_boundBuffer = &buffer;
    m_context->bindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer());
}

void OpenGLRenderer::activeBuffer(int32_t id, int32_t width, int32_t height) {
    GLRenderBuffer* buffer = nullptr;
    // Ids below 1, unknown ids and buffers this renderer did not make all select the screen.
    if (id >= 1) {
        buffer = dynamic_cast<GLRenderBuffer*>(DisplayTables::renderBuffer(id));
        if (buffer && m_context) {
            // Resized first so that it has a framebuffer to bind. A zero side becomes 3, and the
            // viewport below uses the resized size.
            buffer->resize(width, height);
        }
    }
    m_activeBuffer = buffer;
    // The choice is recorded even without a context, but nothing is bound.
    if (!m_context) {
        logMessage(LogError, "OpenGLRenderer::activeBuffer: gl context is null");
        return;
    }
    if (buffer) {
        m_currentTarget = buffer;
        bindBuffer(*buffer);
        setViewport(static_cast<float>(buffer->width()), static_cast<float>(buffer->height()));
    } else {
        m_currentTarget = nullptr;
        bindScreen();
        setViewport(screenState().width, screenState().height);
    }
}

void OpenGLRenderer::getPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out,
                               size_t length) {
    if (!m_context) {
        logMessage(LogError, "OpenGLRenderer::getPixels: gl context is null");
        return;
    }
    // Reads from whichever framebuffer is bound, with GL's rows counted from the bottom.
    m_context->readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                          ByteView{out, length, kJSTypedArrayTypeUint8Array});
}

RenderBuffer* OpenGLRenderer::createRenderBuffer() {
    if (!m_context) {
        // Before init() there is no context, so the base class's render buffer is returned,
        // without GL objects.
        return Renderer::createRenderBuffer();
    }
    return new GLRenderBuffer(*m_context.get());
}

Canvas2dContext* OpenGLRenderer::textContext() {
    if (!m_context) {
        init();
    }
    // Null when init() found no GL context.
    return m_textContext.get();
}

float OpenGLRenderer::measureTextWidth(const std::string& text, const std::string& font, bool bold, bool italic,
                                       float size) {
    Canvas2dContext* context = textContext();
    if (!context) {
        return 0;
    }
    context->setFontPath(font);
    context->setFontInfo(bold, italic, size);
    return context->measureText(text);
}

int32_t OpenGLRenderer::cutTextWithWidth(const std::string& text, const std::string& font, bool bold,
                                         bool italic, float width, float size) {
    Canvas2dContext* context = textContext();
    // Returns -1 when there is no context, the text is empty, or the size is within 1e-5 of zero.
    if (!context || text.empty() || std::fabs(size) <= kNoSize) {
        return -1;
    }
    context->setFontPath(font);
    context->setFontInfo(bold, italic, size);
    // When all of "hello" fits, the result is 5, which is text.size() and so counts bytes, not
    // characters.
    const int32_t fits = context->fitText(text, width);
    // The 2D context answers -1 when all of the text fits.
    return fits < 0 ? static_cast<int32_t>(text.size()) : fits;
}

}  // namespace tavix
