#include "runtime/host/TavixEAGLView.h"

#include <EGL/egl.h>

#include <cmath>

#include "oskit/app/Application.h"
#include "runtime/core/Log.h"
#include "runtime/host/DomKeys.h"
#include "runtime/host/FramebufferBlit.h"
#include "runtime/host/InputBoxImp.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/TouchList.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/render/gl/ScreenMetrics.h"

namespace tavix {

namespace {

constexpr const char* kVertexShader =
    "attribute vec2 a_position;\n"
    "varying vec2 v_coord;\n"
    "void main() {\n"
    "    v_coord = a_position * 0.5 + 0.5;\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";
constexpr const char* kFragmentShader =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "uniform float u_opaque;\n"
    "varying vec2 v_coord;\n"
    "void main() {\n"
    "    vec4 color = texture2D(u_texture, v_coord);\n"
    "    gl_FragColor = vec4(color.rgb, mix(color.a, 1.0, u_opaque));\n"
    "}\n";
constexpr GLfloat kQuad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        logMessage(LogError, "GL view: copy shader does not compile");
    }
    return shader;
}

}  // namespace

// The copy of the view's picture into the window, made in the application's context (programs
// and buffers are shared with the runtime's contexts, framebuffers are not).
struct TavixEAGLView::Blit {
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint buffer = 0;
    GLint position = 0;
    GLint opaque = -1;
    // The copy as a framebuffer blit, from a framebuffer of this context that holds the picture:
    // a same-format copy costs the driver a memory copy where the textured quad shades every pixel.
    BlitFramebufferFunction blitFramebuffer = framebufferBlitFunction();
    GLuint readFramebuffer = 0;

    Blit() {
        vertexShader = compile(GL_VERTEX_SHADER, kVertexShader);
        fragmentShader = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        program = glCreateProgram();
        glAttachShader(program, vertexShader);
        glAttachShader(program, fragmentShader);
        glLinkProgram(program);
        position = glGetAttribLocation(program, "a_position");
        opaque = glGetUniformLocation(program, "u_opaque");
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~Blit() {
        if (readFramebuffer) {
            glDeleteFramebuffers(1, &readFramebuffer);
        }
        glDeleteBuffers(1, &buffer);
        glDeleteProgram(program);
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
    }
};

TavixEAGLView::TavixEAGLView(const ScreenRect& frame) : m_frame(frame) {
    setupSurface();
    if (oskit::Application* app = oskit::Application::current()) {
        m_scale = static_cast<float>(app->window().scale());
    }
}

void TavixEAGLView::setupSurface() {
    // The colour storage is an RGBA8 texture of the main GL context (iOSGLContext).
    m_opaque = true;
    m_retainedBacking = false;
    m_discardFramebufferSupported = true;
}

TavixEAGLView::~TavixEAGLView() {
    oskit::Application* app = oskit::Application::current();
    if (m_blit && app) {
        oskit::gl::ContextScope scope(app->rootContext(), app->window().surface());
        m_blit.reset();
    } else {
        // Without the application its context, and the names in it, are gone already; GL calls
        // without a current context do nothing.
        m_blit.reset();
    }
}

void TavixEAGLView::setFrame(const ScreenRect& frame) {
    if (frame == m_frame) {
        return;
    }
    const bool sizeChanged = static_cast<int>(frame.width) != static_cast<int>(m_frame.width) ||
                             static_cast<int>(frame.height) != static_cast<int>(m_frame.height);
    m_frame = frame;
    if (!m_nctx || !sizeChanged) {
        return;
    }
    const float s = m_scale;
    const int physicalWidth = static_cast<int>(static_cast<double>(frame.width) * s);
    const int physicalHeight = static_cast<int>(static_cast<double>(frame.height) * s);
    ScreenMetrics::setView(static_cast<int>(static_cast<float>(physicalWidth) / s),
                           static_cast<int>(static_cast<float>(physicalHeight) / s), physicalWidth,
                           physicalHeight, s);
    ScreenMetrics::update();
    Variant size[2] = {Variant::fromNumber(static_cast<int>(frame.width)),
                       Variant::fromNumber(static_cast<int>(frame.height))};
    if (TavixNativePlayer_ios* player = m_nctx->player()) {
        player->enterEAGLContext();
        CoreObject::callMethod(m_nctx->tavixNative().get(), VariantUndefined, "onResize", 2, size);
        player->exitEAGLContext();
    }
    layoutSubviews();
}

void TavixEAGLView::setWindowOrigin(float x, float y) {
    m_originX = x;
    m_originY = y;
}

void TavixEAGLView::layoutSubviews() {
    if (!m_available || !m_nctx || m_frame.width <= 0 || m_frame.height <= 0) {
        return;
    }
    TavixNativePlayer_ios* player = m_nctx->player();
    if (player) {
        player->enterEAGLContext();
    }
    m_nctx->glContext()->makeCurrent();
    m_nctx->glContext()->setupScreenStorage(this);
    if (player) {
        player->exitEAGLContext();
    }
}

void TavixEAGLView::handleTouches(const oskit::TouchEvent& event) {
    if (!m_nctx || !m_nctx->touchSystem()) {
        return;
    }
    TavixNativePlayer_ios* player = m_nctx->player();
    if (player) {
        player->enterEAGLContext();
    }
    // The window reports pixels from its corner; the view's own origin may lie inside it.
    oskit::TouchEvent local = event;
    for (oskit::Touch& touch : local.touches) {
        touch.x -= m_originX * m_scale;
        touch.y -= m_originY * m_scale;
    }
    TouchList list = buildTouchList(local, 1.0f);
    TouchSystem* touches = m_nctx->touchSystem();
    switch (event.phase) {
        case oskit::TouchPhase::Began:
            // A touch on the game ends a box edit; the keyboard bar stays until it is done.
            if (InputBoxImp* input = m_nctx->textInput(); input && input->mode() != TextInput::KeyboardBar) {
                input->hide();
            }
            touches->touchesBegin(list);
            break;
        case oskit::TouchPhase::Moved:
            touches->touchesMove(list);
            break;
        case oskit::TouchPhase::Ended:
            touches->touchesEnd(list);
            break;
        case oskit::TouchPhase::Cancelled:
            touches->touchesCancel(list);
            break;
    }
    if (player) {
        player->exitEAGLContext();
    }
}

void TavixEAGLView::handleKey(const oskit::KeyEvent& event) {
    TavixNativePlayer_ios* player = m_nctx ? m_nctx->player() : nullptr;
    if (!player) {
        return;
    }
    const DomKey key = domKeyFor(event);
    const Variant args[7] = {Variant::fromBool(event.pressed), Variant::fromStdString(key.key),
                             Variant::fromStdString(key.code), Variant::fromNumber(key.keyCode),
                             Variant::fromNumber(key.location), Variant::fromNumber(key.modifierBits),
                             Variant::fromBool(event.repeat)};
    player->enterEAGLContext();
    CoreObject::callMethod(m_nctx->tavixNative().get(), VariantUndefined, "onKey", 7, args);
    player->exitEAGLContext();
}

void TavixEAGLView::destroy() {
    m_available = false;
    m_nctx = nullptr;
}

int TavixEAGLView::drawableWidth() const {
    return static_cast<int>(std::lround(m_frame.width * m_scale));
}

int TavixEAGLView::drawableHeight() const {
    return static_cast<int>(std::lround(m_frame.height * m_scale));
}

bool TavixEAGLView::presentTexture(GLuint texture, int width, int height) {
    oskit::Application* app = oskit::Application::current();
    if (!app || texture == 0) {
        return false;
    }
    // The copy's own GL goes past the mirrors; the game's state comes back whole afterwards.
    GLContext::lendApplicationContext();
    copyToWindow(*app, texture, width, height);
    GLContext::reclaimApplicationContext();
    return true;
}

void TavixEAGLView::copyToWindow(oskit::Application& app, GLuint texture, int width, int height) {
    oskit::HostWindow& window = app.window();
    oskit::gl::ContextScope scope(app.rootContext(), window.surface());
    if (!m_blit) {
        m_blit = std::make_unique<Blit>();
    }
    const int x = static_cast<int>(std::lround(m_originX * m_scale));
    const int y = window.pixelHeight() - static_cast<int>(std::lround(m_originY * m_scale)) - height;
    matchWindowOpacity(window);
    // The window may still be reading its last picture: the copy goes to another storage, which
    // starts as that picture unless the copy covers all of it.
    const bool wholeWindow = x <= 0 && y <= 0 && x + width >= window.pixelWidth() && y + height >= window.pixelHeight();
    const GLuint target = window.drawableFramebuffer(!wholeWindow);
    if (m_blit->blitFramebuffer) {
        if (!m_blit->readFramebuffer) {
            glGenFramebuffers(1, &m_blit->readFramebuffer);
        }
        // Attached afresh each time: the name may stand for a new texture since the last frame.
        glBindFramebuffer(kReadFramebuffer, m_blit->readFramebuffer);
        glFramebufferTexture2D(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(kDrawFramebuffer, target);
        glDisable(GL_SCISSOR_TEST);
        m_blit->blitFramebuffer(0, 0, width, height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Let go of the texture, so a deleted one is freed now and not at the next frame.
        glFramebufferTexture2D(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        if (m_opaque && !m_windowOpaque) {
            // An opaque view shows its pixels solid: the copied alpha is set to one.
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, width, height);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDisable(GL_SCISSOR_TEST);
        }
        m_presented = true;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(x, y, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(m_blit->program);
    // An opaque view shows its pixels solid; one that is not keeps their alpha in the window.
    glUniform1f(m_blit->opaque, m_opaque ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, m_blit->buffer);
    glEnableVertexAttribArray(static_cast<GLuint>(m_blit->position));
    glVertexAttribPointer(static_cast<GLuint>(m_blit->position), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_presented = true;
}

void TavixEAGLView::matchWindowOpacity(oskit::HostWindow& window) {
    if (m_windowStorageFor != (m_opaque ? 1 : 0)) {
        // The window's storage follows the view: solid for an opaque view, so a copy shows solid
        // pixels without a pass that sets the alpha.
        m_windowOpaque = window.setOpaqueStorage(m_opaque);
        m_windowStorageFor = m_opaque ? 1 : 0;
    }
}

GLuint TavixEAGLView::windowStorage(int index) {
    oskit::Application* app = oskit::Application::current();
    if (!app || !m_available) {
        return 0;
    }
    oskit::HostWindow& window = app->window();
    // Only a picture that is the whole window's, at its place, with nothing drawn over it, may be
    // the window's own: the keyboard's offset and the toolkit's views need the copy.
    if (m_originX != 0 || m_originY != 0 || drawableWidth() != window.pixelWidth() ||
        drawableHeight() != window.pixelHeight()) {
        return 0;
    }
    if (oskit::FrameOverlay* overlay = app->overlay(); overlay && !overlay->drawsNothing()) {
        return 0;
    }
    if (m_windowStorageFor != (m_opaque ? 1 : 0)) {
        GLContext::lendApplicationContext();
        {
            oskit::gl::ContextScope scope(app->rootContext(), window.surface());
            matchWindowOpacity(window);
        }
        GLContext::reclaimApplicationContext();
    }
    // The game's alpha stays in the storage (it reads it back): the window must show it as the view
    // asks, solid or not, by itself.
    if (m_windowOpaque != m_opaque) {
        return 0;
    }
    return window.colorStorage(index);
}

int TavixEAGLView::shownWindowStorage() const {
    oskit::Application* app = oskit::Application::current();
    return app ? app->window().shownColorStorage() : 0;
}

int TavixEAGLView::nextWindowStorage() const {
    oskit::Application* app = oskit::Application::current();
    return app ? app->window().nextColorStorage() : 1;
}

bool TavixEAGLView::windowStorageBusy(int index) const {
    oskit::Application* app = oskit::Application::current();
    return app && app->window().colorStorageBusy(index);
}

void TavixEAGLView::finishReadingWindowStorage(int index) {
    oskit::Application* app = oskit::Application::current();
    if (app && app->window().colorStorageBusy(index)) {
        app->window().colorStorage(index);  // returns once the window has read it
    }
}

bool TavixEAGLView::presentWindowStorage(int index) {
    oskit::Application* app = oskit::Application::current();
    if (!app) {
        return false;
    }
    app->window().showColorStorage(index);
    m_presented = true;
    return app->window().shownColorStorage() == index;
}

bool TavixEAGLView::takePresented() {
    const bool presented = m_presented;
    m_presented = false;
    return presented;
}

}  // namespace tavix
