#include "runtime/render/webgl/WebGLContext.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "runtime/core/CheckedSize.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/render/image/RenderHost.h"
#include "runtime/render/webgl/GLBatch.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLExtensionRegistry.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLScriptClasses.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "runtime/render/webgl/WebGLTexture.h"
#include "runtime/services/files/FileRoots.h"

namespace tavix {

namespace {

GLContext* mainGLContext() {
    RenderHost* host = RenderHost::current();
    return host ? host->mainGLContext() : nullptr;
}

// While it lives, reads of the canvas's picture come from its drawing buffer, whatever framebuffer
// the game has bound, in tight RGBA rows: a game's pack alignment of 8 pads the rows of an odd width,
// and GL would write past a buffer sized for tight ones. The game's settings come back afterwards.
class DrawingBufferRead {
public:
    explicit DrawingBufferRead(GLuint drawingBuffer)
        : m_framebuffer(GLState::current()->framebuffer), m_pack(GLState::current()->packAlignment) {
        if (m_framebuffer != drawingBuffer) {
            GLState::bindFramebuffer(GL_FRAMEBUFFER, drawingBuffer);
            m_rebind = true;
        }
        if (m_pack > 4) {
            GLState::pixelStorei(GL_PACK_ALIGNMENT, 4);
        }
    }
    ~DrawingBufferRead() {
        if (m_pack > 4) {
            GLState::pixelStorei(GL_PACK_ALIGNMENT, m_pack);
        }
        if (m_rebind) {
            GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        }
    }
    DrawingBufferRead(const DrawingBufferRead&) = delete;
    DrawingBufferRead& operator=(const DrawingBufferRead&) = delete;

private:
    GLuint m_framebuffer;
    GLint m_pack;
    bool m_rebind = false;
};

}  // namespace

ImageCache* WebGLContext::imageCache() {
    RenderHost* host = RenderHost::current();
    return host ? host->imageCache() : nullptr;
}

namespace {

const char* errorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "GL_NO_ERROR";
    }
}

}  // namespace

void WebGLContext::reportError(const char* operation, GLenum error, const char* text) {
    logMessage(LogError, "WebGL.%s: Error(%s): %s", operation, errorName(error), text);
    holdError(error);
}

void WebGLContext::holdError(GLenum error) {
    // GL's own errors came from earlier calls: they are read first. GL keeps one flag per error.
    if (m_glContext) {
        for (int i = 0; i < 8; ++i) {
            const GLenum earlier = GLState::getError();
            if (earlier == GL_NO_ERROR) {
                break;
            }
            if (std::find(m_errors.begin(), m_errors.end(), earlier) == m_errors.end()) {
                m_errors.push_back(earlier);
            }
        }
    }
    if (std::find(m_errors.begin(), m_errors.end(), error) == m_errors.end()) {
        m_errors.push_back(error);
    }
}

WebGLContext::WebGLContext(CoreObject* canvas, int attributeFlags, bool mainCanvas, int canvasWidth,
                           int canvasHeight)
    : CanvasContext(canvas, KindWebGL), m_attributeFlags(attributeFlags), m_hasCanvas(canvas != nullptr) {
    if (!canvas || mainCanvas) {
        attachGLContext(mainGLContext());
    }
    if (canvas) {
        resize(canvasWidth, canvasHeight);
    }
    startBoxes();
}

void WebGLContext::startBoxes() {
    // As in a browser, the boxes start as the whole drawing buffer; a context without a canvas
    // draws on the whole screen.
    if (m_hasCanvas) {
        m_viewportBox = {0, 0, m_width, m_height};
    } else {
        m_viewportBox = {0, 0, ScreenMetrics::getPhysicalWidth(), ScreenMetrics::getPhysicalHeight()};
    }
    m_scissorBox = m_viewportBox;
    if (m_glContext) {
        const auto& v = m_viewportBox;
        m_glContext->setTargetViewport(v[0], v[1], v[2], v[3]);
        m_glContext->setTargetScissor(v[0], v[1], v[2], v[3]);
        m_glContext->applyViewport(true);
    }
}

WebGLContext::~WebGLContext() {
    m_colorTexture.reset();
    // A child shown on the screen is the main context's target too.
    for (GLContext* context : {m_glContext, mainGLContext()}) {
        if (context && context->target() == this) {
            context->setTarget(nullptr);
        }
    }
    if (m_ownGLContext) {
        m_ownGLContext.reset();
        if (GLContext* main = mainGLContext()) {
            main->makeCurrent();
        }
    }
    m_batchRecord.reset();
    m_extensions.reset();
}

void WebGLContext::setBatchRecord(std::unique_ptr<BatchContextRecord> record) {
    m_batchRecord = std::move(record);
}

void WebGLContext::createJSObject(JSContextRef context) {
    makeWrapper(context, webglScriptClass(WebGLClass::RenderingContext), this);
}

bool WebGLContext::ready() {
    makeCurrent();
    return m_glContext != nullptr;
}

void WebGLContext::makeCurrent() {
    if (!m_glContext) {
        attachGLContext(nullptr);
    }
    if (m_glContext) {
        m_glContext->makeCurrent();
    }
}

void WebGLContext::attachGLContext(GLContext* context) {
    const bool first = !m_glContext;
    GLContext* chosen = context;
    if (!chosen) {
        GLContext* main = mainGLContext();
        if (!main) {
            return;
        }
        const NativeContext* native = NativeContext::current();
        // Only the main canvas (or a context without one) draws on the screen itself; any other
        // canvas, such as a throw-away one an engine probes the driver with, draws off screen.
        const bool screenCanvas = !m_hasCanvas || canvasIsMain();
        if ((native && native->runMode() == 1) || main->target() || !screenCanvas) {
            m_ownGLContext = std::make_unique<GLContext>(main, m_attributeFlags);
            // A child context (current now) starts with the 2D canvas's premultiplied blending; a
            // WebGL context starts with ONE, ZERO, as on the screen's.
            GLState::blendFunc(GL_ONE, GL_ZERO);
            chosen = m_ownGLContext.get();
        } else {
            chosen = main;
        }
    }
    chosen->setTarget(this);
    m_glContext = chosen;
    initGLLimits();
    m_glContext->makeCurrent();
    applyColorMask();
    applyDepthStencilTest();
    if (!m_glContext->parent()) {
        // A new drawing buffer without alpha starts opaque.
        if (first && m_hasCanvas && !drawingBufferHasAlpha()) {
            m_glContext->clearDrawingBuffer(true);
        }
        return;
    }
    m_colorTexture = ObjectRef<WebGLTexture>::adopt(WebGLTexture::create());
    GLState::bindTexture(GL_TEXTURE_2D, m_colorTexture->name());
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    resetDrawingBuffer();
}

void WebGLContext::initGLLimits() {
    m_glContext->makeCurrent();
    m_maxTextureSize = m_glContext->maxTextureSize();
    GLState::getIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &m_maxCubeMapSize);
    GLState::getIntegerv(GL_MAX_RENDERBUFFER_SIZE, &m_maxRenderbufferSize);
    m_defaultFramebuffer = m_glContext->getDefaultFramebuffer();
    m_premultiplyAlpha = false;
    // The GL context draws for this context from now on: its boxes become the target's. A context
    // attached in its constructor gets them there; one attached later has them already.
    const auto& v = m_viewportBox;
    const auto& s = m_scissorBox;
    m_glContext->setTargetViewport(v[0], v[1], v[2], v[3]);
    m_glContext->setTargetScissor(s[0], s[1], s[2], s[3]);
    m_glContext->setTargetScissorTest(m_scissorTest);
    m_glContext->setTargetBounded(m_hasCanvas);
    if (v[2] > 0 || v[3] > 0) {
        m_glContext->applyViewport(true);
    }
}

void WebGLContext::resetDrawingBuffer() {
    makeCurrent();
    // The game's texture, renderbuffer and framebuffer bindings stay as they were: a resize must
    // neither change them nor attach the new storage to the game's own framebuffer.
    const GLState* state = GLState::current();
    ObjectRef<WebGLTexture> previousTexture;
    if (state->activeUnit < state->units.size()) {
        previousTexture = ObjectRef<WebGLTexture>(
            dynamic_cast<WebGLTexture*>(state->units[state->activeUnit].object2D.get()));
    }
    bindTexture(GL_TEXTURE_2D, m_colorTexture.get());
    uploadTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (state->framebuffer != m_defaultFramebuffer) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, m_defaultFramebuffer);
    }
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture->name(), 0);
    m_glContext->setRenderbufferSize(m_width, m_height);
    m_glContext->allocDepthStencilStorage(m_width, m_height, drawingBufferHasDepth(), drawingBufferHasStencil());
    GLState::bindRenderbuffer(GL_RENDERBUFFER, m_renderbufferBinding ? m_renderbufferBinding->name() : 0);
    // A new drawing buffer starts cleared, its colour, depth and stencil alike.
    m_glContext->clearDrawingBuffer(!drawingBufferHasAlpha());
    bindTexture(GL_TEXTURE_2D, previousTexture.get());
    if (m_framebufferBinding) {
        bindFramebuffer(GL_FRAMEBUFFER, m_framebufferBinding.get());
    }
    // As in a browser the viewport and scissor box stay as they were; the storage call set GL's
    // viewport over the new size, so the game's is issued again.
    const auto& v = m_viewportBox;
    m_glContext->setTargetViewport(v[0], v[1], v[2], v[3]);
    m_glContext->applyViewport(true);
}

void WebGLContext::resize(int width, int height) {
    // The size it has, set again, changes nothing: a browser's WebGL canvas keeps its picture.
    if (width == m_width && height == m_height) {
        return;
    }
    if (!m_glContext) {
        m_width = width;
        m_height = height;
        return;
    }
    const int limit = m_glContext->maxTextureSize();
    if (static_cast<unsigned>(width) > static_cast<unsigned>(limit) ||
        static_cast<unsigned>(height) > static_cast<unsigned>(limit)) {
        logMessage(LogWarning, "CanvasResize(%d, %d) exceeds the limitted size(%d) of this device.", width,
                   height, limit);
        // Compared as unsigned, so a negative size also ends at the limit.
        if (static_cast<unsigned>(width) > static_cast<unsigned>(limit)) {
            width = limit;
        }
        if (static_cast<unsigned>(height) > static_cast<unsigned>(limit)) {
            height = limit;
        }
    }
    m_width = width;
    m_height = height;
    // A resized drawing buffer starts cleared; on the screen that is the screen's storage.
    if (!m_glContext->parent() && m_hasCanvas && m_glContext->target() == this) {
        m_glContext->clearDrawingBuffer(!drawingBufferHasAlpha());
        // Draws stay inside the canvas's new part of the screen.
        m_glContext->applyScissor();
    }
    if (m_glContext->parent()) {
        resetDrawingBuffer();
    }
}

void WebGLContext::setCanvasWidth(int width) {
    resize(width, m_height);
}

void WebGLContext::setCanvasHeight(int height) {
    resize(m_width, height);
}

std::array<GLint, 2> WebGLContext::screenOrigin() {
    return {static_cast<GLint>(ScreenMetrics::getCanvasOffsetX()),
            static_cast<GLint>(ScreenMetrics::getCanvasOffsetYFromBottom())};
}

std::vector<uint8_t> WebGLContext::readCanvasPixels(bool& bottomUp, int& readWidth, int& readHeight) {
    readWidth = m_width;
    readHeight = m_height;
    // GL gives the bottom row first, from the screen and from a child's own framebuffer alike.
    bottomUp = true;
    GLint x = 0, y = 0;
    if (!m_glContext->parent()) {
        readWidth = static_cast<int>(static_cast<float>(m_width) * ScreenMetrics::getCanvasScaleX());
        readHeight = static_cast<int>(static_cast<float>(m_height) * ScreenMetrics::getCanvasScaleY());
        x = screenOrigin()[0];
        y = screenOrigin()[1];
    }
    if (readWidth <= 0 || readHeight <= 0) {
        return {};
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(readWidth) * readHeight * 4);
    screenPictureUsed();
    GLState::flush();
    const DrawingBufferRead read(m_defaultFramebuffer);
    GLState::readPixels(x, y, readWidth, readHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::string WebGLContext::toDataURL(bool jpeg, double quality) {
    if (!ready()) {
        return {};
    }
    bool bottomUp = false;
    int w = 0;
    int h = 0;
    std::vector<uint8_t> pixels = readCanvasPixels(bottomUp, w, h);
    if (pixels.empty()) {
        return {};
    }
    return jpeg ? encodeJpegDataUrl(pixels.data(), w, h, bottomUp, quality)
                : encodePngDataUrl(pixels.data(), w, h, bottomUp, m_width, m_height);
}

std::string WebGLContext::toTempFilePathSync(GLint x, GLint y, GLsizei width, GLsizei height,
                                             GLsizei destWidth, GLsizei destHeight, bool jpeg,
                                             float quality) {
    if (!ready()) {
        return {};
    }
    std::string diskPath;
    std::string scriptPath;
    if (!makeTempFilePath(&diskPath, &scriptPath, jpeg ? ".jpg" : ".png")) {
        reportError("toTempFilePathSync", GL_INVALID_OPERATION, "no temporary folder");
        return {};
    }
    // The rectangle is the canvas's, from its top-left corner; GL counts rows from the bottom and
    // gives the bottom row first.
    const bool bottomUp = true;
    screenPictureUsed();
    const int64_t fromBottom = int64_t{m_height} - y - height;
    if (!m_glContext->parent()) {
        const float sx = ScreenMetrics::getCanvasScaleX();
        const float sy = ScreenMetrics::getCanvasScaleY();
        x = static_cast<GLint>(sx * static_cast<float>(x) + ScreenMetrics::getCanvasOffsetX());
        y = static_cast<GLint>(sy * static_cast<float>(fromBottom) + ScreenMetrics::getCanvasOffsetYFromBottom());
        width = static_cast<GLsizei>(sx * static_cast<float>(width));
        height = static_cast<GLsizei>(sy * static_cast<float>(height));
    } else {
        y = static_cast<GLint>(std::clamp<int64_t>(fromBottom, INT32_MIN, INT32_MAX));
    }
    // The rectangle sizes a buffer of this process: script numbers beyond any drawing buffer are
    // refused rather than allocated.
    if (width <= 0 || height <= 0 || width > kMostReadSide || height > kMostReadSide ||
        destWidth > kMostReadSide || destHeight > kMostReadSide) {
        reportError("toTempFilePathSync", GL_INVALID_VALUE, "rectangle out of range");
        return {};
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    GLState::flush();
    {
        const DrawingBufferRead read(m_defaultFramebuffer);
        GLState::readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    if (!writeImageFile(diskPath, pixels.data(), width, height, bottomUp, destWidth, destHeight, 4, quality,
                        jpeg)) {
        std::error_code ignored;
        std::filesystem::remove(diskPath, ignored);  // a partial file is no picture
        reportError("toTempFilePathSync", GL_INVALID_OPERATION, "the image file could not be written");
        return {};
    }
    return scriptPath.empty() ? diskPath : scriptPath;
}

void WebGLContext::readPixelsChecked(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                     GLenum type, void* dest, size_t byteLength, size_t elementSize) {
    if (!ready()) {
        return;
    }
    if (!dest) {
        reportError("readPixels", GL_INVALID_VALUE, "no destination ArrayBufferView");
        return;
    }
    size_t typeSize = 1;
    if (type == GL_FLOAT) {
        typeSize = 4;
    } else if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 ||
               type == GL_UNSIGNED_SHORT_5_6_5 || type == kHalfFloatOES) {
        typeSize = 2;
    }
    if (elementSize != typeSize) {
        reportError("readPixels", GL_INVALID_OPERATION,
                    "ArrayBufferView was the wrong type for the pixel format");
        return;
    }
    // The destination must hold every padded row GL writes.
    const size_t components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    const size_t pixelSize = typeSize == 1 ? components : typeSize == 4 ? components * 4 : 2;
    if (width < 0 || height < 0) {
        reportError("readPixels", GL_INVALID_VALUE, "negative size");
        return;
    }
    const auto alignment = static_cast<uint64_t>(std::max(1, GLState::current()->packAlignment));
    if (!paddedImageSize(width, height, pixelSize, alignment).fitsIn(byteLength)) {
        reportError("readPixels", GL_INVALID_OPERATION, "buffer size not big enough");
        return;
    }
    GLState::flush();
    GLState::readPixels(x, y, width, height, format, type, dest);
    readOpaque(x, y, width, height, format, type, dest);
}

// The canvas into the texture `texture` bound to `target`'s slot, top row first: a child context
// copies from its own framebuffer; on the screen the picture is read back, turned right side up and
// uploaded. The picture is the drawing buffer's, whatever framebuffer the game has bound; that
// binding and the texture binding are put back.
template <class ChildCopy, class Upload>
void WebGLContext::copyCanvasInto(uint32_t texture, uint32_t target, ChildCopy childCopy, Upload upload) {
    if (!ready()) {
        return;
    }
    const GLenum t = cubeMapTarget(target);
    GLState* state = GLState::current();
    const GLuint previous = GLState::getBoundTexture(state->activeUnit, t);
    const DrawingBufferRead read(m_defaultFramebuffer);
    GLState::bindTexture(t, texture);
    screenPictureUsed();
    if (m_glContext->parent()) {
        childCopy();
    } else if (m_width > 0 && m_height > 0) {
        const GLint unpack = state->unpackAlignment;
        if (unpack > 4) {
            GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
        }
        const size_t row = static_cast<size_t>(m_width) * 4;
        std::vector<uint8_t> pixels(row * m_height);
        const std::array<GLint, 2> origin = screenOrigin();
        GLState::readPixels(origin[0], origin[1], m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.data());
        for (int y = 0; y < m_height / 2; ++y) {
            std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                             pixels.begin() + (m_height - 1 - y) * row);
        }
        upload(pixels.data());
        if (unpack > 4) {
            GLState::pixelStorei(GL_UNPACK_ALIGNMENT, unpack);
        }
    }
    GLState::bindTexture(t, previous);
}

namespace {

// The bound framebuffer's rows into the texture bound to `target`, the bottom row last: the texture
// then holds the picture top row first, as an upload of the canvas does in a browser.
void copyRowsTopFirst(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height) {
    for (GLsizei row = 0; row < height; ++row) {
        GLState::copyTexSubImage2D(target, level, x, y + height - 1 - row, 0, row, width, 1);
    }
}

}  // namespace

void WebGLContext::copyToTexture(uint32_t texture, uint32_t target, int level, uint32_t internalFormat) {
    copyCanvasInto(
        texture, target,
        [&] {
            glCopyTexImage2D(target, level, internalFormat, 0, 0, m_width, m_height, 0);
            copyRowsTopFirst(target, level, 0, 0, m_width, m_height);
        },
        [&](const uint8_t* pixels) {
            GLState::texImage2D(target, level, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                pixels);
        });
}

void WebGLContext::copyToSubTexture(uint32_t texture, uint32_t target, int level, int xOffset, int yOffset) {
    copyCanvasInto(
        texture, target,
        [&] { copyRowsTopFirst(target, level, xOffset, yOffset, m_width, m_height); },
        [&](const uint8_t* pixels) {
            GLState::texSubImage2D(target, level, xOffset, yOffset, m_width, m_height, GL_RGBA,
                                   GL_UNSIGNED_BYTE, pixels);
        });
}

CoreObject* WebGLContext::createTexture() {
    if (!ready()) {
        return nullptr;
    }
    WebGLTexture* texture = WebGLTexture::create();
    // Made on the game's active unit, whose binding is put back: the game's units stay as it set them.
    const GLuint previous = GLState::getBoundTexture(GLState::current()->activeUnit, GL_TEXTURE_2D);
    GLState::bindTexture(GL_TEXTURE_2D, texture->name());
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLState::bindTexture(GL_TEXTURE_2D, previous);
    copyToTexture(texture->name(), GL_TEXTURE_2D, 0, GL_RGBA);
    return texture;
}

bool WebGLContext::canvasIsMain() const {
    auto* element = dynamic_cast<HTMLCanvasElement*>(canvas());
    return element && element->isMain();
}

void WebGLContext::canvasBecameMain() {
    // A context that has not drawn yet attaches at its first operation, to the screen now.
    if (!m_glContext || m_glContext == mainGLContext()) {
        return;
    }
    // One made off screen before its canvas joined the page keeps its GL context (its objects and
    // state live there); its colour texture is copied to the screen at each frame's end instead.
    showColorTexture();
}

void WebGLContext::showColorTexture() {
    GLContext* main = mainGLContext();
    if (!main || !m_colorTexture) {
        return;
    }
    main->setTarget(this);
    main->drawCanvasToScreen(m_colorTexture->name(), false);
}

void WebGLContext::drawToDrawingBuffer() {
    GLContext* main = mainGLContext();
    if (!main) {
        return;
    }
    if (!main->target()) {
        attachGLContext(main);
    }
    if (main->target() == this) {
        return;
    }
    // A context that never attached has no picture yet; it shows once it has drawn.
    showColorTexture();
}

}  // namespace tavix
