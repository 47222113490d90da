/*
 * Draws a logo over the game's frame on each draw call while bits of the integer option
 * "tavix.logo" enable it, fading it in, holding it, then fading it out. The texture (decoded from
 * imagePath), the program and the vertex buffer are made by the first draw that finds no texture.
 * They are deleted when the splash ends, on resume unless kKeepObjects is set, and on destruction.
 * Each draw records, through the GLState mirror, the bindings, blend, tests, viewport and
 * attribute pointers it changes, and puts each back after its single draw call.
 */
#include "runtime/render/logo/TavixSplash.h"

#include <array>
#include <string>
#include <utility>

#include "oskit/app/AppPaths.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/render/gl/DrawingBuffer.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/image/ImageDecoder.h"

namespace tavix {

namespace {

constexpr const char* kVertexSource =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
constexpr const char* kFragmentSource =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; uniform float u_alpha; void "
    "main() { gl_FragColor = texture2D(texture, v_coord) * u_alpha; }";

constexpr float kQuadShare = 0.6f;

std::string& imagePathSlot() {
    static std::string path;
    return path;
}

// The mirror's record of one vertex attribute, or the default record for a location it lacks.
VertexAttribState attribRecord(const GLState& state, GLint location) {
    // Location -1 (an attribute the program lacks) or one past the mirror's count gets a default
    // record; restoreAttrib skips negative locations and stores no record past the count.
    if (location >= 0 && location < state.vertexAttribCount()) {
        return state.vertexAttribs[location];
    }
    return {};
}

// The pointer is an offset into the buffer it was set with, so that buffer is bound for it (with
// another one, or none, the game would draw from the wrong memory); the array binding goes back after.
void restoreAttrib(GLState& state, GLint location, const VertexAttribState& saved) {
    if (location < 0) {
        return;
    }
    const GLuint bound = state.arrayBuffer;
    if (saved.buffer != bound) {
        GLState::bindBuffer(GL_ARRAY_BUFFER, saved.buffer);
    }
    GLState::vertexAttribPointer(location, saved.size, saved.type, saved.normalized ? GL_TRUE : GL_FALSE,
                                 saved.stride, saved.pointer);
    if (saved.buffer != bound) {
        GLState::bindBuffer(GL_ARRAY_BUFFER, bound);
    }
    // draw enabled the attribute, so it is switched off again when the saved record had it off or
    // marks it held disabled.
    if (!saved.enabled || saved.heldDisabled) {
        GLState::disableVertexAttribArray(location);
    }
    // GL is as it was; so is the record, an attribute held disabled by a switch included.
    if (location < state.vertexAttribCount()) {
        state.vertexAttribs[location] = saved;
    }
}

}  // namespace

// With option 0 every draw returns at once; m_elapsed is set to 0, starting the clock, only with
// the kShow bit, and draw shows nothing while it is negative.
TavixSplash::TavixSplash() : m_options(getIntOption("tavix.logo", 0)) {
    if (m_options & kShow) {
        m_elapsed = 0;
    }
}

TavixSplash::~TavixSplash() {
    deleteGLObjects();
}

std::string TavixSplash::imagePath() {
    const std::string& path = imagePathSlot();
    return path.empty() ? oskit::AppPaths::resourceDirectory() + "/logo.png" : path;
}

void TavixSplash::setImagePath(std::string path) {
    imagePathSlot() = std::move(path);
}

void TavixSplash::finish() {
    m_alpha = 1.0f;
    m_fading = true;
}

void TavixSplash::resume() {
    // Without kKeepObjects the objects are dropped, and the next draw that finds no texture makes
    // them again.
    if (!(m_options & kKeepObjects)) {
        deleteGLObjects();
    } else if (m_paused) {
        // Shown again from the screen's corner over the resumed picture, fading out at once.
        m_alpha = 1.0f;
        m_elapsed = 5.0f;
        m_clearBackground = false;
        m_paused = false;
        m_quadX = -1.0f;
        m_quadY = -1.0f;
    }
}

void TavixSplash::layoutQuad(int textureWidth, int textureHeight, int screenWidth, int screenHeight) {
    // Any size of zero or below leaves the earlier layout as it was.
    if (textureWidth <= 0 || textureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) {
        return;
    }
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    // Clip space is two units across, so in pixels the quad is 0.3 of the shorter screen side wide
    // and keeps the texture's aspect. Example: 1920x1080 screen, 512x256 texture: width 0.6 x 1080
    // / 1920 = 0.3375 (324 pixels), height 0.3375 x 256 / 512 x 1920 / 1080 = 0.3 (162 pixels),
    // lower-left corner at (-0.16875, -0.15), so it is centred.
    m_quadWidth = screenWidth >= screenHeight ? kQuadShare * height / width : kQuadShare;
    m_quadHeight =
        m_quadWidth * static_cast<float>(textureHeight) / static_cast<float>(textureWidth) * width / height;
    m_quadX = -m_quadWidth / 2;
    m_quadY = -m_quadHeight / 2;
}

void TavixSplash::draw(GLContext* context, float dt) {
    m_drewLastFrame = false;
    // Nothing to show: no option bits, a clock that was never started, or a fade that has
    // finished.
    if (m_options == 0 || m_elapsed < 0 || (m_fading && m_alpha <= 0)) {
        if (!(m_options & kKeepObjects)) {
            deleteGLObjects();
        }
        return;
    }
    if (m_elapsed >= kHoldEnd) {
        m_alpha -= dt;
    }
    m_elapsed += dt;
    // During fade-in the alpha is the elapsed time itself, then 1 until kHoldEnd, then m_alpha.
    // m_alpha loses dt on each frame that starts at or past kHoldEnd: at dt 0.0167 it falls from 1
    // to 0 in about 60 frames.
    m_drawnAlpha = m_elapsed <= kFadeInEnd ? m_elapsed : m_elapsed <= kHoldEnd ? 1.0f : m_alpha;
    if (!context) {
        return;
    }
    context->clearIfPending();
    context->makeCurrent();
    GLState* state = GLState::current();
    if (!state) {
        return;
    }

    const uint32_t savedUnit = state->activeUnit;
    // The logo texture is bound on unit 0, which the shader's sampler reads because that uniform
    // is never set and so stays 0.
    if (savedUnit != 0) {
        GLState::activeTexture(GL_TEXTURE0);
    }
    // Recorded before the logo's objects are bound or made, so the restore brings back the game's.
    const GLuint savedTexture = state->units.empty() ? 0 : state->units[0].texture2D;
    const GLuint savedProgram = state->program;
    const GLuint savedArrayBuffer = state->arrayBuffer;
    const GLuint savedFramebuffer = state->framebuffer;
    const GLenum savedBlend[4] = {state->blendSrcRGB, state->blendDstRGB, state->blendSrcAlpha,
                                  state->blendDstAlpha};

    if (m_texture) {
        GLState::bindTexture(GL_TEXTURE_2D, m_texture);
    } else {
        m_context = context;
        createGLObjects();
        // createGLObjects has centred the quad; without a cleared background the quad moves to the
        // screen's lower-left corner instead.
        if (!m_clearBackground) {
            m_quadX = -1.0f;
            m_quadY = -1.0f;
        }
    }
    const VertexAttribState savedPosition = attribRecord(*state, m_positionLocation);
    const VertexAttribState savedCoord = attribRecord(*state, m_coordLocation);

    const std::array<GLint, 4> savedViewport = state->viewportBox;
    // Always drawn to the default framebuffer over the whole physical screen, whatever the game
    // had bound.
    GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
    GLState::viewport(0, 0, ScreenMetrics::getPhysicalWidth(), ScreenMetrics::getPhysicalHeight());
    const bool cleared = m_clearBackground;
    const std::array<GLfloat, 4> savedClearColor = state->clearColorValue;
    if (cleared) {
        GLState::clearColor(0, 0, 0, 0);
        GLState::clear(GL_COLOR_BUFFER_BIT);
    }

    // Blending is needed for the fade, and stencil and depth tests are turned off so the game's
    // buffers cannot hide the logo; each of these is put back only if it was changed.
    const bool blendWasOn = state->blend;
    const bool stencilWasOn = state->stencilTest;
    const bool depthWasOn = state->depthTest;
    if (!blendWasOn) {
        GLState::enable(GL_BLEND);
    }
    if (stencilWasOn) {
        GLState::disable(GL_STENCIL_TEST);
    }
    if (depthWasOn) {
        GLState::disable(GL_DEPTH_TEST);
    }
    // The texture is premultiplied, so only this function lets the game show through the logo's
    // transparent parts and through the whole logo as it fades.
    GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Four floats per vertex (x, y, u, v), hence the 16-byte stride with coordinates at offset 8,
    // in strip order bottom-left, top-left, bottom-right, top-right; v is 0 at the top, so the
    // texture's first row lands on the quad's top edge.
    const GLfloat vertices[16] = {
        m_quadX,
        m_quadY,
        0,
        1,
        m_quadX,
        m_quadY + m_quadHeight,
        0,
        0,
        m_quadX + m_quadWidth,
        m_quadY,
        1,
        1,
        m_quadX + m_quadWidth,
        m_quadY + m_quadHeight,
        1,
        0,
    };
    GLState::bindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // Uploaded on every frame, because the quad can move between frames (resume puts it in the
    // corner).
    GLState::bufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    GLState::bindTexture(GL_TEXTURE_2D, m_texture);
    GLState::useProgram(m_program);
    GLState::enableVertexAttribArray(m_positionLocation);
    GLState::enableVertexAttribArray(m_coordLocation);
    GLState::vertexAttribPointer(m_positionLocation, 2, GL_FLOAT, GL_FALSE, 16,
                                 reinterpret_cast<const void*>(0));
    GLState::vertexAttribPointer(m_coordLocation, 2, GL_FLOAT, GL_FALSE, 16,
                                 reinterpret_cast<const void*>(8));
    GLState::uniform1f(m_alphaLocation, m_drawnAlpha);
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_drewLastFrame = true;

    GLState::useProgram(savedProgram);
    // The game's array buffer goes back before the attributes, because restoreAttrib treats the
    // current binding as the one to return to after binding each attribute's own buffer.
    GLState::bindBuffer(GL_ARRAY_BUFFER, savedArrayBuffer);
    restoreAttrib(*state, m_positionLocation, savedPosition);
    restoreAttrib(*state, m_coordLocation, savedCoord);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, savedFramebuffer);
    // A saved viewport under one pixel wide or high is not restored, and the full-screen viewport
    // stays.
    if (savedViewport[2] >= 1 && savedViewport[3] >= 1) {
        GLState::viewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    }
    // Done while unit 0 is still active, since bindTexture acts on the active unit; the game's
    // unit is switched back only afterwards.
    GLState::bindTexture(GL_TEXTURE_2D, savedTexture);
    if (cleared) {
        GLState::clearColor(savedClearColor[0], savedClearColor[1], savedClearColor[2], savedClearColor[3]);
    }
    if (savedUnit != 0) {
        GLState::activeTexture(GL_TEXTURE0 + savedUnit);
    }
    GLState::blendFuncSeparate(savedBlend[0], savedBlend[1], savedBlend[2], savedBlend[3]);
    if (!blendWasOn) {
        GLState::disable(GL_BLEND);
    }
    if (stencilWasOn) {
        GLState::enable(GL_STENCIL_TEST);
    }
    if (depthWasOn) {
        GLState::enable(GL_DEPTH_TEST);
    }
}

void TavixSplash::createTexture() {
    int width = 0;
    int height = 0;
    PixelBlock pixels = decodeImageFile(imagePath(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    // The texture object and its parameters are made even when decoding fails, so m_texture is set
    // and draw does not retry creation on every frame.
    m_texture = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, m_texture);
    if (pixels) {
        m_textureWidth = width;
        m_textureHeight = height;
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.get());
        freePixels(pixels);
    } else {
        logMessage(LogError, "TavixSplash decode %s failed: %s", imagePath().c_str(),
                   lastDecodeFailure().c_str());
    }
    // Linear filtering without mipmaps and clamped edges let GLES2 sample a texture whose sides
    // are not powers of two.
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool TavixSplash::createGLObjects() {
    createTexture();
    // A failed step returns at once and keeps what was already made for deleteGLObjects;
    // layoutQuad then does not run.
    m_vertexShader = DrawingBuffer::createShader(GL_VERTEX_SHADER, kVertexSource);
    if (!m_vertexShader) {
        logMessage(LogError, "TavixSplash create GL_VERTEX_SHADER failed");
        return false;
    }
    m_fragmentShader = DrawingBuffer::createShader(GL_FRAGMENT_SHADER, kFragmentSource);
    if (!m_fragmentShader) {
        logMessage(LogError, "TavixSplash create GL_FRAGMENT_SHADER failed");
        return false;
    }
    m_program = GLState::createProgram();
    if (!m_program) {
        logMessage(LogError, "TavixSplash create program failed");
        return false;
    }
    GLState::attachShader(m_program, m_vertexShader);
    GLState::attachShader(m_program, m_fragmentShader);
    GLState::linkProgram(m_program);
    GLint linked = GL_FALSE;
    GLState::getProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        logMessage(LogError, "TavixSplash linkProgram failed");
        return false;
    }
    m_buffer = GLState::genBuffer();
    m_positionLocation = GLState::getAttribLocation(m_program, "a_position");
    m_coordLocation = GLState::getAttribLocation(m_program, "a_coord");
    m_alphaLocation = GLState::getUniformLocation(m_program, "u_alpha");
    layoutQuad(m_textureWidth, m_textureHeight, ScreenMetrics::getPhysicalWidth(),
               ScreenMetrics::getPhysicalHeight());
    return true;
}

void TavixSplash::deleteGLObjects() {
    if (!hasGLObjects()) {
        return;
    }
    // GL names belong to the context they were made in, so m_context is made current for the
    // deletes, and the caller's context is made current again afterwards.
    GLContext* previous = GLContext::current();
    if (m_context && m_context != previous) {
        m_context->makeCurrent();
    }
    if (m_texture) {
        GLState::deleteTexture(m_texture);
        m_texture = 0;
    }
    if (m_program) {
        GLState::deleteProgram(m_program);
        m_program = 0;
    }
    if (m_vertexShader) {
        GLState::deleteShader(m_vertexShader);
        m_vertexShader = 0;
    }
    if (m_fragmentShader) {
        GLState::deleteShader(m_fragmentShader);
        m_fragmentShader = 0;
    }
    if (m_buffer) {
        GLState::deleteBuffer(m_buffer);
        m_buffer = 0;
    }
    if (previous && previous != GLContext::current()) {
        previous->makeCurrent();
    }
}

}  // namespace tavix
