// The WebGL calls on fixed-function state, the rectangles and pixel-store flags, and the texture
// calls that are no uploads from script data: parameters, mipmaps, compressed data and copies.
#include <algorithm>
#include <cstdint>

#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/webgl/CompressedTextureFormat.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

// True only when a GL context exists, it has no parent, and the framebuffer GLState has bound is
// m_defaultFramebuffer. In that case, rectangles from script must be turned into screen pixels.
bool WebGLContext::onScreen() const {
    return m_glContext && !m_glContext->parent() && GLState::current() &&
           GLState::current()->framebuffer == m_defaultFramebuffer;
}

// For any other framebuffer, the box is returned in canvas units as given. Only while onScreen()
// holds does ScreenMetrics::canvasToScreen map it. For example, viewport(0, 0, 64, 64) with a
// framebuffer object bound reaches GL as 0, 0, 64, 64.
std::array<GLint, 4> WebGLContext::screenRect(GLint x, GLint y, GLsizei width, GLsizei height) const {
    if (!onScreen()) {
        return {x, y, width, height};
    }
    return ScreenMetrics::canvasToScreen({x, y, width, height});
}

// Flags that something new was drawn for the frame. A bound framebuffer object counts for nothing.
// A parentless GL context sets its own drew flag. A child context sets its parent's flag.
void WebGLContext::markDrawn() {
    if (m_framebufferBinding) {
        return;
    }
    if (!m_glContext->parent()) {
        m_glContext->setDrew(true);
        return;
    }
    // An off-screen context whose picture the screen shows: the frame has something new.
    GLContext* main = m_glContext->parent();
    // The parent is marked only while it targets this WebGL context, so draws into a context the
    // screen does not show leave the frame unmarked.
    if (main->target() == this) {
        main->setDrew(true);
    }
}

// Runs any clear the GL context holds pending before the drawing buffer is touched. This happens
// only for the default buffer of a parentless context, and `reading` is passed on for the GL
// context to act on.
void WebGLContext::drawingBufferUsed(bool reading) {
    if (!m_framebufferBinding && m_glContext && !m_glContext->parent()) {
        m_glContext->clearIfPending(reading);
    }
}

// Same as drawingBufferUsed with reading set, but whatever framebuffer the script has bound.
void WebGLContext::screenPictureUsed() {
    if (m_glContext && !m_glContext->parent()) {
        m_glContext->clearIfPending(true);
    }
}

void WebGLContext::activeTexture(GLenum texture) {
    // While ready() is false, the call is dropped with no error reported. The state setters below
    // use the same gate.
    if (ready()) {
        GLState::activeTexture(texture);
    }
}

void WebGLContext::blendColor(float r, float g, float b, float a) {
    if (ready()) {
        glBlendColor(r, g, b, a);
    }
}

void WebGLContext::blendEquation(GLenum mode) {
    if (ready()) {
        GLState::blendEquation(mode);
    }
}

void WebGLContext::blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    if (ready()) {
        GLState::blendEquationSeparate(modeRGB, modeAlpha);
    }
}

namespace {

// WebGL refuses a constant colour factor with a constant alpha one (GL would take the pair).
bool mixesConstants(GLenum source, GLenum destination) {
    // Factors are compared by exact enum. CONSTANT_COLOR with ONE_MINUS_CONSTANT_ALPHA is refused,
    // whichever one is the source. CONSTANT_COLOR with CONSTANT_COLOR, or CONSTANT_ALPHA with
    // ONE_MINUS_CONSTANT_ALPHA, passes.
    const auto colour = [](GLenum f) { return f == GL_CONSTANT_COLOR || f == GL_ONE_MINUS_CONSTANT_COLOR; };
    const auto alpha = [](GLenum f) { return f == GL_CONSTANT_ALPHA || f == GL_ONE_MINUS_CONSTANT_ALPHA; };
    return (colour(source) && alpha(destination)) || (alpha(source) && colour(destination));
}

}  // namespace

void WebGLContext::blendFunc(GLenum sfactor, GLenum dfactor) {
    if (!ready()) {
        return;
    }
    // The check comes before GLState sees the pair, so a refused pair leaves the current blend
    // state untouched.
    if (mixesConstants(sfactor, dfactor)) {
        reportError("blendFunc", GL_INVALID_OPERATION, "constant colour and constant alpha factors together");
        return;
    }
    GLState::blendFunc(sfactor, dfactor);
}

void WebGLContext::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    if (!ready()) {
        return;
    }
    if (mixesConstants(srcRGB, dstRGB)) {
        reportError("blendFuncSeparate", GL_INVALID_OPERATION, "constant colour and constant alpha factors together");
        return;
    }
    GLState::blendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
}

GLenum WebGLContext::checkFramebufferStatus(GLenum target) {
    // A context that is not ready answers 0, not a framebuffer status.
    return ready() ? glCheckFramebufferStatus(target) : 0;
}

void WebGLContext::clearColor(float r, float g, float b, float a) {
    if (ready()) {
        GLState::clearColor(r, g, b, a);
    }
}

void WebGLContext::clearDepth(float depth) {
    if (ready()) {
        GLState::clearDepthf(depth);
    }
}

void WebGLContext::clearStencil(GLint s) {
    if (ready()) {
        GLState::clearStencil(s);
    }
}

void WebGLContext::colorMask(bool r, bool g, bool b, bool a) {
    if (ready()) {
        // The requested mask is kept in m_colorMask so applyColorMask can derive GL's mask from it
        // again whenever it is called.
        m_colorMask = {r, g, b, a};
        applyColorMask();
    }
}

// True while the canvas's own drawing buffer is the target and that buffer was made without alpha.
bool WebGLContext::opaqueDrawingBufferBound() const {
    return m_hasCanvas && !drawingBufferHasAlpha() && !m_framebufferBinding;
}

void WebGLContext::applyColorMask() {
    const auto& m = m_colorMask;
    // Alpha writes are withheld while the opaque drawing buffer is bound, so its alpha is not
    // changed by draws. Calling this again with a framebuffer object bound passes the script's
    // alpha flag through unchanged.
    GLState::colorMask(m[0], m[1], m[2], m[3] && !opaqueDrawingBufferBound());
}

bool WebGLContext::drawingBufferHides(int attribute) const {
    // The attribute is a bit of m_attributeFlags. The answer is true only when the canvas's
    // drawing buffer is bound and was created without that bit. For example, a canvas made without
    // WebGLDepth hides depth while it is bound.
    return m_hasCanvas && !m_framebufferBinding && (m_attributeFlags & attribute) == 0;
}

void WebGLContext::applyDepthStencilTest() {
    auto apply = [](GLenum cap, bool on) {
        // GL is only called when its cached capability differs from the wanted one, so reapplying
        // an unchanged state costs nothing.
        if (GLState::current()->capability(cap) != on) {
            on ? GLState::enable(cap) : GLState::disable(cap);
        }
    };
    // The script's own flag stays in m_depthTest. A drawing buffer without depth keeps GL's test
    // off, and a later call with a framebuffer object bound turns it back on.
    apply(GL_DEPTH_TEST, m_depthTest && !drawingBufferHides(WebGLDepth));
    apply(GL_STENCIL_TEST, m_stencilTest && !drawingBufferHides(WebGLStencil));
}

void WebGLContext::compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint width,
                                        GLint height, GLint border, ByteView data) {
    // The shape of the call is checked before the data, so a bad level or size reports that error
    // and not a data-size one.
    if (!ready() || !checkTexImage("compressedTexImage2D", target, level, width, height, border)) {
        return;
    }
    if (!checkCompressedData("compressedTexImage2D", internalFormat, width, height, data)) {
        return;
    }
    // The third argument is false for this whole-level replacement and true in the sub-image
    // calls.
    forgetTextureFile(target, level, false);
    // The new level's size is left unrecorded, so framebufferObjectSize asks GL for it when it is
    // needed.
    recordLevelSize(target, level, std::nullopt);
    // The byte length is narrowed to GLsizei for GL.
    glCompressedTexImage2D(target, level, internalFormat, width, height, border,
                           static_cast<GLsizei>(data.byteLength), data.data);
}

void WebGLContext::compressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                           GLint width, GLint height, GLenum format, ByteView data) {
    if (!ready() ||
        !checkTexSubImage("compressedTexSubImage2D", target, level, xoffset, yoffset, width, height)) {
        return;
    }
    if (!checkCompressedData("compressedTexSubImage2D", format, width, height, data)) {
        return;
    }
    // ETC1 images are replaced whole, never in part.
    if (format == GL_ETC1_RGB8_OES) {
        reportError("compressedTexSubImage2D", GL_INVALID_OPERATION, "ETC1 images cannot be updated in part");
        return;
    }
    // A partial update changes no size, so no level size is touched here.
    forgetTextureFile(target, level, true);
    glCompressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format,
                              static_cast<GLsizei>(data.byteLength), data.data);
}

void WebGLContext::cullFace(GLenum mode) {
    if (ready()) {
        GLState::cullFace(mode);
    }
}

void WebGLContext::depthFunc(GLenum func) {
    if (ready()) {
        glDepthFunc(func);
    }
}

void WebGLContext::depthMask(bool flag) {
    if (ready()) {
        GLState::depthMask(flag ? GL_TRUE : GL_FALSE);
    }
}

void WebGLContext::depthRange(float zNear, float zFar) {
    if (!ready()) {
        return;
    }
    // Equal values pass: depthRange(0.5, 0.5) reaches GL, while depthRange(0.6, 0.4) is refused
    // and leaves the range as it was.
    if (zNear > zFar) {
        reportError("depthRange", GL_INVALID_OPERATION, "near is beyond far");
        return;
    }
    glDepthRangef(zNear, zFar);
}

void WebGLContext::setCapability(GLenum cap, bool on) {
    if (!ready()) {
        return;
    }
    // Depth and stencil requests are stored and then reapplied, so a drawing buffer lacking depth
    // or stencil keeps GL's test off whatever the script asked.
    if (cap == GL_DEPTH_TEST || cap == GL_STENCIL_TEST) {
        (cap == GL_DEPTH_TEST ? m_depthTest : m_stencilTest) = on;
        applyDepthStencilTest();
        return;
    }
    if (cap == GL_SCISSOR_TEST) {
        // GL's test may be on anyway, to keep a draw on the screen inside the canvas.
        m_scissorTest = on;
        // The script's scissor flag goes to the GL context, which then issues the scissor state
        // again.
        m_glContext->setTargetScissorTest(on);
        m_glContext->applyScissor();
        return;
    }
    // Any other capability goes to GLState unchanged.
    on ? GLState::enable(cap) : GLState::disable(cap);
}

void WebGLContext::disable(GLenum cap) {
    setCapability(cap, false);
}

void WebGLContext::enable(GLenum cap) {
    setCapability(cap, true);
}

// Both flush only: a script must never stall the frame waiting for the GPU.
void WebGLContext::finish() {
    if (ready()) {
        GLState::flush();
    }
}

void WebGLContext::flush() {
    if (ready()) {
        GLState::flush();
    }
}

void WebGLContext::frontFace(GLenum mode) {
    if (ready()) {
        GLState::frontFace(mode);
    }
}

void WebGLContext::generateMipmap(GLenum target) {
    if (ready()) {
        // Mipmap generation changes the sizes of the texture's levels. The recorded sizes are
        // dropped even if GL refuses, so a later size query goes to GL.
        GLState::generateMipmap(target);
        if (WebGLTexture* texture = boundTextureObject(target)) {
            texture->forgetLevelSizes();
        }
    }
}

void WebGLContext::hint(GLenum target, GLenum mode) {
    if (!ready()) {
        return;
    }
    // The mode is checked first, so a bad mode with an unknown target reports "unknown mode".
    if (mode != GL_FASTEST && mode != GL_NICEST && mode != GL_DONT_CARE) {
        reportError("hint", GL_INVALID_ENUM, "unknown mode");
        return;
    }
    // The mipmap hint is only stored in m_mipmapHint here. The derivative hint is accepted and
    // ignored, with no GL call for either.
    if (target == GL_GENERATE_MIPMAP_HINT) {
        m_mipmapHint = mode;
    } else if (target != kFragmentShaderDerivativeHintOES) {
        reportError("hint", GL_INVALID_ENUM, "unknown target");
    }
}

void WebGLContext::lineWidth(float width) {
    if (!ready()) {
        return;
    }
    // Not above 0 (NaN too) is refused; GL would let NaN through.
    if (!(width > 0)) {
        reportError("lineWidth", GL_INVALID_VALUE, "width not above 0");
        return;
    }
    glLineWidth(width);
}

void WebGLContext::polygonOffset(float factor, float units) {
    if (ready()) {
        glPolygonOffset(factor, units);
    }
}

void WebGLContext::sampleCoverage(float value, bool invert) {
    if (ready()) {
        glSampleCoverage(value, invert);
    }
}

void WebGLContext::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (ready()) {
        GLState::stencilFunc(func, ref, mask);
    }
}

void WebGLContext::stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    if (ready()) {
        GLState::stencilFuncSeparate(face, func, ref, mask);
    }
}

void WebGLContext::stencilMask(GLuint mask) {
    if (ready()) {
        GLState::stencilMask(mask);
    }
}

void WebGLContext::stencilMaskSeparate(GLenum face, GLuint mask) {
    if (ready()) {
        GLState::stencilMaskSeparate(face, mask);
    }
}

void WebGLContext::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    if (ready()) {
        GLState::stencilOp(fail, zfail, zpass);
    }
}

void WebGLContext::stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    if (ready()) {
        GLState::stencilOpSeparate(face, fail, zfail, zpass);
    }
}

void WebGLContext::texParameterf(GLenum target, GLenum pname, float param) {
    if (ready()) {
        glTexParameterf(target, pname, param);
    }
}

void WebGLContext::texParameteri(GLenum target, GLenum pname, GLint param) {
    if (ready()) {
        GLState::texParameteri(target, pname, param);
    }
}

// The canvas-unit box goes to the GL context, which issues it in screen pixels while the screen
// framebuffer is bound and re-issues it when a later bindFramebuffer moves on or off the screen.
void WebGLContext::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!ready()) {
        return;
    }
    // Zero sizes are allowed; only negative ones are refused, leaving the stored box unchanged.
    if (width < 0 || height < 0) {
        reportError("viewport", GL_INVALID_VALUE, "negative size");
        return;
    }
    // m_viewportBox keeps canvas units, whatever box reaches GL.
    m_viewportBox = {x, y, width, height};
    m_glContext->setTargetViewport(x, y, width, height);
    // In screen pixels only while onScreen(); otherwise the canvas-unit box is issued as is.
    const std::array<GLint, 4> box = screenRect(x, y, width, height);
    GLState::viewport(box[0], box[1], box[2], box[3]);
    m_glContext->applyViewport(false);
    // Engines set the viewport after resizing the canvas: the part of the screen a draw is held to
    // follows.
    m_glContext->applyScissor();
}

void WebGLContext::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!ready()) {
        return;
    }
    // Zero sizes are allowed; only negative ones are refused.
    if (width < 0 || height < 0) {
        reportError("scissor", GL_INVALID_VALUE, "negative size");
        return;
    }
    m_scissorBox = {x, y, width, height};
    // Unlike viewport, no box is issued through GLState here. The GL context records the box and
    // then issues the scissor.
    m_glContext->setTargetScissor(x, y, width, height);
    m_glContext->applyScissor();
}

void WebGLContext::copyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y,
                                  GLsizei width, GLsizei height, GLint border) {
    if (!ready() || !checkTexImage("copyTexImage2D", target, level, width, height, border)) {
        return;
    }
    // Runs any pending clear before reading, so the copy sees the cleared buffer and not stale
    // pixels.
    drawingBufferUsed(true);
    forgetTextureFile(target, level, false);
    // GL may refuse the copy (the framebuffer or its format): the level's size is GL's to tell.
    recordLevelSize(target, level, std::nullopt);
    // The three paths are tried in order, and exactly one copies. For example, with a 100×100
    // colour attachment bound, x = -10, y = 0 and a 50×50 size, the rectangle crosses the left
    // edge, so pastFramebufferObject returns true and the edge path copies.
    if (readsScaledScreen(x, y, width, height)) {
        copyFromScaledScreen(target, level, internalFormat, 0, 0, x, y, width, height, border, false);
        return;
    }
    if (DrawingBufferPart inside{}; pastFramebufferObject(x, y, width, height, inside)) {
        copyPastFramebufferObject(target, level, internalFormat, 0, 0, x, y, width, height, border, false, inside);
        return;
    }
    // This is the plain path: the rectangle lies inside what is read and is only mapped to screen
    // pixels when on screen.
    const std::array<GLint, 4> box = screenRect(x, y, width, height);
    glCopyTexImage2D(target, level, internalFormat, box[0], box[1], box[2], box[3], border);
}

void WebGLContext::copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                     GLint y, GLsizei width, GLsizei height) {
    if (!ready() || !checkTexSubImage("copyTexSubImage2D", target, level, xoffset, yoffset, width, height)) {
        return;
    }
    // No level size is recorded, since a sub-copy keeps the level's size.
    drawingBufferUsed(true);
    forgetTextureFile(target, level, true);
    if (readsScaledScreen(x, y, width, height)) {
        copyFromScaledScreen(target, level, 0, xoffset, yoffset, x, y, width, height, 0, true);
        return;
    }
    if (DrawingBufferPart inside{}; pastFramebufferObject(x, y, width, height, inside)) {
        copyPastFramebufferObject(target, level, 0, xoffset, yoffset, x, y, width, height, 0, true, inside);
        return;
    }
    const std::array<GLint, 4> box = screenRect(x, y, width, height);
    GLState::copyTexSubImage2D(target, level, xoffset, yoffset, box[0], box[1], box[2], box[3]);
}

void WebGLContext::pixelStorei(GLenum pname, GLint value) {
    if (!ready()) {
        return;
    }
    switch (pname) {
        case GL_PACK_ALIGNMENT:
        case GL_UNPACK_ALIGNMENT:
            // Only these four values pass. For example, 3 is refused and GL keeps its alignment.
            if (value == 1 || value == 2 || value == 4 || value == 8) {
                GLState::pixelStorei(pname, value);
            } else {
                reportError("pixelStorei", GL_INVALID_VALUE, "alignment must be 1, 2, 4 or 8");
            }
            break;
        case kUnpackFlipYWebGL:
            // Any nonzero value counts as true. The flag is kept in this context for uploads and
            // is not passed to GL.
            m_flipY = value != 0;
            break;
        case kUnpackPremultiplyAlphaWebGL:
            m_premultiplyAlpha = value != 0;
            break;
        case kUnpackColorspaceConversionWebGL:
            // Taken and not applied: images upload as decoded.
            if (value != GL_NONE && value != static_cast<GLint>(kBrowserDefaultWebGL)) {
                reportError("pixelStorei", GL_INVALID_VALUE, "unknown colorspace conversion");
            } else {
                m_colorspaceConversion = static_cast<GLenum>(value);
            }
            break;
        default:
            // Any other name is refused, whether or not GL itself knows it.
            reportError("pixelStorei", GL_INVALID_ENUM, "unknown parameter name");
            break;
    }
}

}  // namespace tavix
