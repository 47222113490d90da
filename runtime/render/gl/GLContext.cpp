#include "runtime/render/gl/GLContext.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "oskit/app/Application.h"
#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "runtime/core/CanvasContext.h"
#include "runtime/core/Log.h"
#include "runtime/render/gl/DrawingBuffer.h"
#include "runtime/render/gl/DrawingBufferProgram.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/ScreenMetrics.h"

namespace tavix {

namespace {

// Where two rectangles {x, y, width, height} overlap (of no size where they do not).
std::array<int, 4> meet(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    const int64_t left = std::max(a[0], b[0]);
    const int64_t bottom = std::max(a[1], b[1]);
    const int64_t right = std::min(int64_t{a[0]} + a[2], int64_t{b[0]} + b[2]);
    const int64_t top = std::min(int64_t{a[1]} + a[3], int64_t{b[1]} + b[3]);
    return {static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(std::max<int64_t>(0, right - left)),
            static_cast<int>(std::max<int64_t>(0, top - bottom))};
}

std::atomic<int> g_nextId{0};
GLContext* g_current = nullptr;
// The root drawing on the application's root context, if any.
GLContext* g_onApplication = nullptr;
unsigned g_previousDrawCalls = 0;

std::unique_ptr<oskit::gl::Context> makePlatformContext(GLContext* parent) {
    if (parent) {
        const oskit::gl::Context& share = parent->platformContext();
        return std::make_unique<oskit::gl::Context>(share.displayPtr(), &share);
    }
    // A further root shares with the application's context, which copies pictures to the window.
    if (oskit::Application* app = oskit::Application::current()) {
        const oskit::gl::Context& root = app->rootContext();
        return std::make_unique<oskit::gl::Context>(root.displayPtr(), &root);
    }
    return std::make_unique<oskit::gl::Context>(oskit::gl::Display::openHeadless());
}

// The share group of the platform context's objects, for the state mirror: the parent's, the
// application's (the process-wide group) for a root sharing with it, else one of its own.
std::shared_ptr<GLShareGroup> shareGroupFor(GLContext* parent) {
    if (parent) {
        return parent->glState()->shareGroup();
    }
    if (oskit::Application::current()) {
        return GLState::processShareGroup();
    }
    return std::make_shared<GLShareGroup>();
}

// Makes `platform` current unless it is; the application's with the window's surface, as the
// application binds it, so that handing it back to the application switches nothing.
void bindPlatform(const oskit::gl::Context& platform, bool onApplication) {
    if (platform.isCurrent()) {
        return;
    }
    oskit::Application* app = onApplication ? oskit::Application::current() : nullptr;
    platform.makeCurrent(app ? app->window().surface() : nullptr);
}

}  // namespace

bool hasGLExtension(const char* extensions, const char* name) {
    if (!extensions || !name || !*name) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const char next = at[length];
        if (next == ' ' || next == '\0') {
            return true;
        }
    }
    return false;
}

GLContext::GLContext(GLContext* parent, int kind, Platform platform)
    : m_kind(kind), m_parent(parent), m_id(g_nextId.fetch_add(1)) {
    oskit::Application* app = parent ? nullptr : oskit::Application::current();
    if (parent && platform == Platform::Parents) {
        m_host = parent->m_host;
    } else if (app && !g_onApplication) {
        // The application's own code has drawn on it: the first switch issues the whole record.
        m_platform = &app->rootContext();
        m_lent = true;
        g_onApplication = this;
    } else {
        m_eagl = makePlatformContext(parent);
        m_platform = m_eagl.get();
    }
    bindPlatform(*m_host->m_platform, m_host == g_onApplication);
    m_glState = std::make_unique<GLState>(shareGroupFor(parent));
    const bool sharedPlatform = !ownsPlatformContext() || m_lent;
    if (sharedPlatform) {
        // The first switch must find the table, to turn off the attributes the state before left on.
        m_glState->initVertexAttribs();
    }
    makeCurrent();
    if (m_parent) {
        ++m_parent->m_childCount;
        m_maxTextureSize = m_parent->m_maxTextureSize;
        m_packedDepthStencil = m_parent->m_packedDepthStencil;
        m_depth24 = m_parent->m_depth24;
    } else {
        GLState::getIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
        const char* extensions = reinterpret_cast<const char*>(GLState::getString(GL_EXTENSIONS));
        m_packedDepthStencil = hasGLExtension(extensions, "GL_OES_packed_depth_stencil");
        m_depth24 = hasGLExtension(extensions, "GL_OES_depth24");
    }
    createFramebuffer();
    if (!sharedPlatform) {
        m_glState->initVertexAttribs();
    }
}

GLContext::~GLContext() {
    makeCurrent();
    // A renderbuffer left bound stays referenced by the destroyed context in the driver: when the
    // game deletes it later (its wrapper is finalized after the context, with another context of
    // the share group current), the name goes but the storage is never freed.
    GLState::bindRenderbuffer(GL_RENDERBUFFER, 0);
    m_blit.reset();
    if (m_framebuffer) {
        GLState::deleteFramebuffer(m_framebuffer);
    }
    if (m_ownsStencilRenderbuffer && m_stencilRenderbuffer && m_stencilRenderbuffer != m_depthRenderbuffer) {
        GLState::deleteRenderbuffer(m_stencilRenderbuffer);
    }
    if (m_ownsDepthRenderbuffer && m_depthRenderbuffer) {
        GLState::deleteRenderbuffer(m_depthRenderbuffer);
    }
    m_sharedResources.reset();
    if (g_current == this) {
        if (m_parent) {
            --m_parent->m_childCount;
            m_parent->makeCurrent();
        } else if (this == g_onApplication) {
            // The application keeps drawing on it, expecting a fresh context's state.
            GLState::lendPlatform(*m_glState);
            g_current = nullptr;
        } else {
            oskit::gl::Context::clearCurrent();
            g_current = nullptr;
        }
    }
    if (this == g_onApplication) {
        // From now on the state is the application's own, kept by whoever draws on it.
        m_platform->reclaimState();
        g_onApplication = nullptr;
    }
    if (m_host->m_platformState == m_glState.get()) {
        m_host->m_platformState = nullptr;
    }
    m_glState.reset();
    m_eagl.reset();
}

GLContext* GLContext::current() {
    return g_current;
}

int GLContext::peekNextId() {
    return g_nextId.load();
}

void GLContext::makeCurrent() {
    const oskit::gl::Context& platform = *m_host->m_platform;
    // The platform context may have been switched away by the host between two runtime entries;
    // the check reads the thread's recorded binding, not EGL.
    if (g_current == this && platform.isCurrent() && !m_host->m_lent) {
        return;
    }
    if (g_current && g_current->m_host != m_host &&
        (g_current->m_parent || g_current->m_host->m_childWorkUnflushed)) {
        // A child's off-screen work is submitted before its picture is sampled on another platform
        // context. A flush is enough: the contexts share one thread and one driver queue, so the
        // sampling context's commands run after it; waiting for the GPU here would stall every
        // switch.
        GLState::flush();
        g_current->m_host->m_childWorkUnflushed = false;
    }
    g_current = this;
    if (m_host != this) {
        m_host->m_childWorkUnflushed = true;
    }
    bindPlatform(platform, m_host == g_onApplication);
    if (m_host->m_lent) {
        GLState::reclaimPlatform(*m_glState);
        m_host->m_lent = false;
        platform.reclaimState();
    } else {
        // GL holds the state of the context that was current on this platform context last; only
        // what differs from it is issued.
        GLState::makeCurrent(m_host->m_platformState, false);
        GLState::makeCurrent(m_glState.get(), true);
    }
    m_host->m_platformState = m_glState.get();
}

void GLContext::lendApplicationContext() {
    GLContext* host = g_onApplication;
    if (!host || host->m_lent) {
        return;
    }
    bindPlatform(*host->m_platform, true);
    if (host->m_platformState) {
        GLState::lendPlatform(*host->m_platformState);
    }
    host->m_lent = true;
    // The application's drawing meanwhile (the view layer over the game) need not save and put
    // back the game's state: it comes back whole when taken back.
    host->m_platform->lendState();
}

void GLContext::reclaimApplicationContext() {
    GLContext* host = g_onApplication;
    if (host && host->m_lent && g_current && g_current->m_host == host && host->m_platform->isCurrent()) {
        g_current->makeCurrent();
    }
}

void GLContext::createFramebuffer() {
    m_framebuffer = GLState::genFramebuffer();
    if (!m_framebuffer) {
        logMessage(LogError, "create default framebuffer failed");
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (m_parent) {
        m_stencilRenderbuffer = GLState::genRenderbuffer();
        m_ownsStencilRenderbuffer = true;
        GLState::bindRenderbuffer(GL_RENDERBUFFER, m_stencilRenderbuffer);
        GLState::activeTexture(GL_TEXTURE0);
        GLState::disable(GL_SCISSOR_TEST);
        GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

GLuint GLContext::getStencilRenderbuffer() {
    if (!m_stencilRenderbuffer && !m_parent) {
        m_stencilRenderbuffer = GLState::genRenderbuffer();
        m_ownsStencilRenderbuffer = true;
        GLState::bindRenderbuffer(GL_RENDERBUFFER, m_stencilRenderbuffer);
        GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, ScreenMetrics::getPhysicalWidth(),
                                     ScreenMetrics::getPhysicalHeight());
    }
    return m_stencilRenderbuffer;
}

void GLContext::setRenderbufferSize(int width, int height) {
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        m_viewportDirty = true;
    }
}

void GLContext::allocStencilStorage(int width, int height) {
    allocRenderbufferStorage(GL_STENCIL_INDEX8, width, height);
}

void GLContext::allocDepthStencilStorage(int width, int height, bool depth, bool stencil) {
    // A buffer nobody asked for costs its memory and its share of every frame's clear.
    GLenum format = 0;
    if (depth && stencil && m_packedDepthStencil) {
        format = GL_DEPTH24_STENCIL8_OES;
    } else if (stencil) {
        format = GL_STENCIL_INDEX8;
    } else if (depth) {
        format = m_depth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
    }
    allocRenderbufferStorage(format, width, height);
}

void GLContext::allocRenderbufferStorage(GLenum format, int width, int height) {
    if (m_viewportDirty) {
        GLState::viewport(0, 0, m_width, m_height);
        m_viewportDirty = false;
    }
    const bool depth = format == GL_DEPTH24_STENCIL8_OES || format == GL_DEPTH_COMPONENT24_OES ||
                       format == GL_DEPTH_COMPONENT16;
    const bool stencil = format == GL_DEPTH24_STENCIL8_OES || format == GL_STENCIL_INDEX8;
    if (format || m_hasDepth || m_hasStencil) {
        GLState::bindRenderbuffer(GL_RENDERBUFFER, m_stencilRenderbuffer);
        GLState::renderbufferStorage(GL_RENDERBUFFER, format ? format : GL_STENCIL_INDEX8, format ? width : 0,
                                     format ? height : 0);
    }
    if (stencil || m_hasStencil) {
        GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                         stencil ? m_stencilRenderbuffer : 0);
    }
    if (depth || m_hasDepth) {
        GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                         depth ? m_stencilRenderbuffer : 0);
    }
    m_hasDepth = depth;
    m_hasStencil = stencil;
}

void GLContext::setTarget(CanvasContext* target) {
    const bool changed = target != m_target;
    m_target = target;
    m_targetScissorTest = false;
    m_targetBounded = false;
    if (changed) {
        targetChanged();
    }
}

bool GLContext::screenBound() const {
    return !m_parent && m_glState->framebuffer == m_framebuffer;
}

void GLContext::applyViewport(bool force) {
    if (!m_target) {
        return;
    }
    makeCurrent();
    const auto& vp = m_targetViewport;
    const bool mapped = screenBound();
    if (mapped != m_viewportMapped || force) {
        const std::array<int, 4> box = mapped ? ScreenMetrics::canvasToScreen(vp) : vp;
        GLState::viewport(box[0], box[1], box[2], box[3]);
        m_viewportMapped = mapped;
    }
    if (mapped != m_scissorMapped || force) {
        applyScissor();
    }
}

void GLContext::applyScissor() {
    makeCurrent();
    bool test = m_targetScissorTest;
    std::array<int, 4> box = m_targetScissor;
    m_scissorMapped = screenBound();
    if (m_scissorMapped) {
        box = ScreenMetrics::canvasToScreen(box);
        if (m_target && m_targetBounded) {
            const std::array<int, 4> canvas =
                ScreenMetrics::canvasToScreen({0, 0, m_target->width(), m_target->height()});
            const bool covers = canvas[0] <= 0 && canvas[1] <= 0 &&
                                int64_t{canvas[0]} + canvas[2] >= ScreenMetrics::getPhysicalWidth() &&
                                int64_t{canvas[1]} + canvas[3] >= ScreenMetrics::getPhysicalHeight();
            if (!covers) {
                box = test ? meet(box, canvas) : canvas;
                test = true;
            }
        }
    }
    GLState::scissor(box[0], box[1], box[2], box[3]);
    if (m_glState->scissorTest != test) {
        test ? GLState::enable(GL_SCISSOR_TEST) : GLState::disable(GL_SCISSOR_TEST);
    }
}

void GLContext::drawCanvasToScreen(GLuint texture, bool flip) {
    if (!m_blit) {
        makeCurrent();
        DrawingBufferProgram* program = getSharedResources();
        m_blit = std::make_unique<DrawingBuffer>(*program, m_framebuffer, flip);
    }
    m_drew = true;
    m_blitSource = m_target;
    m_blit->setTexture(texture);
}

bool GLContext::blitFlip() const {
    return m_blit && m_blit->flip();
}

void GLContext::endFrame() {
    if (!m_target || !m_drew) {
        return;
    }
    if (m_blit) {
        clearIfPending();
        makeCurrent();
        DrawingBufferScreen screen;
        screen.physicalWidth = ScreenMetrics::getPhysicalWidth();
        screen.physicalHeight = ScreenMetrics::getPhysicalHeight();
        screen.canvasOffsetX = ScreenMetrics::getCanvasOffsetX();
        screen.canvasOffsetY = ScreenMetrics::getCanvasOffsetY();
        if (ScreenMetrics::getWindowInnerWidth() > 0 && ScreenMetrics::getWindowInnerHeight() > 0) {
            screen.canvasWidth = ScreenMetrics::getCanvasStyleWidth() /
                                 static_cast<float>(ScreenMetrics::getWindowInnerWidth()) *
                                 static_cast<float>(screen.physicalWidth);
            screen.canvasHeight = ScreenMetrics::getCanvasStyleHeight() /
                                  static_cast<float>(ScreenMetrics::getWindowInnerHeight()) *
                                  static_cast<float>(screen.physicalHeight);
        }
        // GL rows count up from the bottom: a styled height places the canvas by its lower edge.
        // Without one the inset is the same at both ends.
        if (screen.canvasHeight > 0) {
            screen.canvasOffsetY = ScreenMetrics::getCanvasOffsetYFromBottom();
        }
        // The shown texture has its canvas's size, which may have changed since it was set.
        const bool sized = m_target == m_blitSource;
        m_blit->setTexture(m_blit->texture(), sized ? m_target->width() : 0, sized ? m_target->height() : 0);
        m_blit->draw(screen);
    }
    g_previousDrawCalls = GLState::drawCallCount;
    GLState::drawCallCount = 0;
}

void GLContext::clearForNextFrame() {
    if (m_target && m_target->preservesDrawingBuffer()) {
        return;
    }
    clearDrawingBuffer(m_target && !m_target->drawingBufferHasAlpha());
}

void GLContext::clearIfPending(bool reading) {
    if (m_clearPending == PendingClear::BeforeUse || (m_clearPending == PendingClear::BeforeDraw && !reading)) {
        m_clearPending = PendingClear::None;
        startNewPicture();
    } else if (m_clearPending == PendingClear::BeforeDraw) {
        readingPresentedPicture();
    }
}

void GLContext::clearDrawingBuffer(bool opaque) {
    makeCurrent();
    const GLState& state = *m_glState;
    const GLuint framebuffer = state.framebuffer;
    const bool scissorTest = state.scissorTest;
    const auto color = state.clearColorValue;
    const auto mask = state.colorMaskValue;
    if (framebuffer != m_framebuffer) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    }
    if (scissorTest) {
        GLState::disable(GL_SCISSOR_TEST);
    }
    // Depth and stencil start cleared with the colour, as a fresh drawing buffer's do. The game's
    // values come from the mirror: reading them back from GL would wait for the driver's thread.
    const bool depthMask = state.depthMaskValue;
    const GLfloat depthClear = state.clearDepthValue;
    const GLint stencilClear = state.clearStencilValue;
    const GLuint stencilFront = state.stencilWriteMaskFront;
    const GLuint stencilBack = state.stencilWriteMaskBack;
    GLbitfield buffers = GL_COLOR_BUFFER_BIT;
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::clearColor(0, 0, 0, opaque ? 1 : 0);
    if (m_hasDepth) {
        buffers |= GL_DEPTH_BUFFER_BIT;
        GLState::depthMask(GL_TRUE);
        GLState::clearDepthf(1);
    }
    if (m_hasStencil) {
        buffers |= GL_STENCIL_BUFFER_BIT;
        GLState::stencilMask(~0u);
        GLState::clearStencil(0);
    }
    GLState::clear(buffers);
    GLState::clearColor(color[0], color[1], color[2], color[3]);
    GLState::colorMask(mask[0], mask[1], mask[2], mask[3]);
    if (m_hasDepth) {
        GLState::clearDepthf(depthClear);
        GLState::depthMask(depthMask ? GL_TRUE : GL_FALSE);
    }
    if (m_hasStencil) {
        GLState::clearStencil(stencilClear);
        GLState::stencilMaskSeparate(GL_FRONT, stencilFront);
        GLState::stencilMaskSeparate(GL_BACK, stencilBack);
    }
    if (scissorTest) {
        GLState::enable(GL_SCISSOR_TEST);
    }
    if (framebuffer != m_framebuffer) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
}

void GLContext::rebindFramebuffer() {
    makeCurrent();
    GLState::rebindContextFramebuffer(*m_glState);
    applyViewport(true);
}

DrawingBufferProgram* GLContext::getSharedResources() {
    GLContext* root = this;
    while (root->m_parent) {
        root = root->m_parent;
    }
    if (!root->m_sharedResources) {
        root->m_sharedResources = std::make_unique<DrawingBufferProgram>();
        root->m_sharedResources->create();
    }
    return root->m_sharedResources.get();
}

unsigned GLContext::previousDrawCallCount() {
    return g_previousDrawCalls;
}

void GLContext::resetDrawCallCounts() {
    g_previousDrawCalls = 0;
    GLState::drawCallCount = 0;
}

void GLContext::setStencilRenderbuffer(GLuint name, bool owned) {
    m_stencilRenderbuffer = name;
    m_ownsStencilRenderbuffer = owned;
}

void GLContext::setDepthRenderbuffer(GLuint name, bool owned) {
    m_depthRenderbuffer = name;
    m_ownsDepthRenderbuffer = owned;
}

}  // namespace tavix
