// The WebGL objects: their bindings, creation and deletion, shaders and programs, and framebuffer
// attachments with renderbuffer storage.
#include "runtime/core/Log.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/webgl/ShaderDirectives.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

// A null framebuffer binds m_defaultFramebuffer rather than GL's name 0, so unbinding returns
// drawing to the canvas's own drawing buffer. The binding is recorded before GL is told. The
// viewport, color mask and depth/stencil test are then re-issued so they follow the framebuffer
// that is now current. deleteFramebuffer calls this with null to get the same reset.
void WebGLContext::bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer) {
    if (!ready() || target != GL_FRAMEBUFFER) {
        return;
    }
    const GLuint name = framebuffer ? framebuffer->name() : m_defaultFramebuffer;
    // gameFramebufferBound, deleteRenderbuffer and deleteTexture read this record to tell a
    // framebuffer the game bound from the canvas's own, which leaves it empty.
    m_framebufferBinding = ObjectRef<WebGLFramebuffer>(framebuffer);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, name);
    m_glContext->applyViewport(false);
    applyColorMask();
    applyDepthStencilTest();
}

void WebGLContext::bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer) {
    if (!ready() || target != GL_RENDERBUFFER) {
        return;
    }
    // The record is what renderbufferStorage updates with the new size, so it must change together
    // with GL's binding.
    m_renderbufferBinding = ObjectRef<WebGLRenderbuffer>(renderbuffer);
    GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer ? renderbuffer->name() : 0);
}

void WebGLContext::bindTexture(GLenum target, WebGLTexture* texture) {
    if (!ready()) {
        return;
    }
    const GLuint name = texture ? texture->name() : 0;
    // Names above INT32_MAX turn negative once cast and are refused. For example, 2147483648 reads
    // as -2147483648.
    if (static_cast<GLint>(name) < 0) {
        reportError("bindTexture", GL_INVALID_VALUE, "texture id inValid");
        return;
    }
    // A deleted texture has no name left: binding it would unbind what the unit holds.
    if (texture && name == 0) {
        reportError("bindTexture", GL_INVALID_OPERATION, "deleted texture");
        return;
    }
    // GLState gets the texture object with its name before the plain bind, and a null texture
    // unbinds the target with name 0.
    GLState::bindTextureObject(target, texture, name);
    GLState::bindTexture(target, name);
    // The image cache is kept in step with the unit's texture and is told null when the target is
    // unbound.
    if (ImageCache* cache = imageCache()) {
        cache->setCurrentTexture(texture ? texture->cachedTexture() : nullptr);
    }
}

void WebGLContext::useProgram(WebGLProgram* program) {
    if (!ready()) {
        return;
    }
    // Only the record changes here; deleteProgram leaves it as it is.
    m_currentProgram = ObjectRef<WebGLProgram>(program);
    GLState::useProgram(program ? program->name() : 0);
}

// Every create call below wraps its new object through this one conversion, with the same flag.
template <class Object>
Variant WebGLContext::adoptNew(Object* object) {
    return Variant::fromObject(object, true);
}

Variant WebGLContext::createBuffer() {
    // When not ready, no object is made and the script gets null.
    return ready() ? adoptNew(WebGLBuffer::create()) : Variant::null();
}

Variant WebGLContext::createFramebuffer() {
    return ready() ? adoptNew(WebGLFramebuffer::create()) : Variant::null();
}

Variant WebGLContext::createProgram() {
    return ready() ? adoptNew(WebGLProgram::create()) : Variant::null();
}

Variant WebGLContext::createRenderbuffer() {
    return ready() ? adoptNew(WebGLRenderbuffer::create()) : Variant::null();
}

Variant WebGLContext::createShader(GLenum type) {
    return ready() ? adoptNew(WebGLShader::create(type)) : Variant::null();
}

Variant WebGLContext::createWebGLTexture() {
    return ready() ? adoptNew(WebGLTexture::create()) : Variant::null();
}

// Deletes of none, or of an object already deleted, are dropped quietly, as WebGL has them: GL
// would otherwise see name 0, which for framebuffers and renderbuffers means the defaults.
namespace {

// Returns true only for a non-null object that still has a name. Otherwise it logs at debug level
// and returns false, and the caller returns without reporting a GL error.
bool deletable(const char* operation, const WebGLObject* object) {
    if (object && object->name() != 0) {
        return true;
    }
    logMessage(LogDebug, "WebGL.%s: %s, nothing to delete", operation, object ? "already deleted" : "null");
    return false;
}

}  // namespace

void WebGLContext::deleteBuffer(WebGLBuffer* buffer) {
    if (!ready() || !deletable("deleteBuffer", buffer)) {
        return;
    }
    // GL deletes first, while the name is still held. clearName then leaves the object nameless,
    // so a second delete is caught by deletable.
    GLState::deleteBuffer(buffer->name());
    buffer->clearName();
    // A context binding left pointing at the deleted buffer is dropped.
    if (m_arrayBufferBinding.get() == buffer) {
        m_arrayBufferBinding.reset();
    } else if (m_elementArrayBufferBinding.get() == buffer) {
        m_elementArrayBufferBinding.reset();
    }
}

void WebGLContext::deleteFramebuffer(WebGLFramebuffer* framebuffer) {
    if (!ready() || !deletable("deleteFramebuffer", framebuffer)) {
        return;
    }
    GLState::deleteFramebuffer(framebuffer->name());
    framebuffer->clearName();
    // Rebinding through bindFramebuffer clears m_framebufferBinding and re-issues the viewport,
    // mask and tests for the canvas's drawing buffer.
    if (m_framebufferBinding.get() == framebuffer) {
        bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    }
}

void WebGLContext::deleteProgram(WebGLProgram* program) {
    if (!ready() || !deletable("deleteProgram", program)) {
        return;
    }
    // A program in use stays in use, as GL keeps it until another replaces it: draws go on with it.
    GLState::deleteProgram(program->name());
    program->clearName();
}

void WebGLContext::deleteRenderbuffer(WebGLRenderbuffer* renderbuffer) {
    if (!ready() || !deletable("deleteRenderbuffer", renderbuffer)) {
        return;
    }
    GLState::deleteRenderbuffer(renderbuffer->name());
    renderbuffer->clearName();
    // GL detaches it from the bound framebuffer only.
    if (m_framebufferBinding) {
        // The bound framebuffer's own attachment record forgets the renderbuffer, matching what GL
        // did.
        m_framebufferBinding->detach(renderbuffer);
    }
    // The binding is cleared too, so a later renderbufferStorage has no deleted renderbuffer to
    // size.
    if (m_renderbufferBinding.get() == renderbuffer) {
        m_renderbufferBinding.reset();
    }
}

void WebGLContext::deleteShader(WebGLShader* shader) {
    if (!ready() || !deletable("deleteShader", shader)) {
        return;
    }
    GLState::deleteShader(shader->name());
    shader->clearName();
}

void WebGLContext::deleteTexture(WebGLTexture* texture) {
    if (!ready() || !deletable("deleteTexture", texture)) {
        return;
    }
    // The name is kept in a local first, because GL still needs it after the texture forgets it.
    const GLuint name = texture->name();
    texture->forgetName();
    GLState::deleteTexture(name);
    GLState::releaseTextureObject(texture);
    // As with renderbuffers, only the bound framebuffer's record is told of the removal.
    if (m_framebufferBinding) {
        m_framebufferBinding->detach(texture);
    }
}

void WebGLContext::attachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("attachShader", GL_INVALID_VALUE, "null program");
        return;
    }
    // A refusal from the program's own list is only logged, and GL is still called. A null shader
    // reaches GL as name 0.
    if (!program->attachShader(shader)) {
        logMessage(LogError, "%s attachShader error", "attachShader");
    }
    GLState::attachShader(program->name(), shader ? shader->name() : 0);
}

void WebGLContext::detachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("detachShader", GL_INVALID_VALUE, "null program");
        return;
    }
    // As in attachShader, a failure is logged, and GL still detaches using the shader's name, or 0
    // for null.
    if (!program->detachShader(shader)) {
        logMessage(LogError, "%s detachShader error", "detachShader");
    }
    glDetachShader(program->name(), shader ? shader->name() : 0);
}

void WebGLContext::compileShader(WebGLShader* shader) {
    if (ready() && shader) {
        GLState::compileShader(shader->name());
    }
}

void WebGLContext::linkProgram(WebGLProgram* program) {
    if (ready() && program) {
        GLState::linkProgram(program->name());
        // The program object is told of the link after GL has run it.
        program->linked();
    }
}

void WebGLContext::validateProgram(WebGLProgram* program) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("validateProgram", GL_INVALID_VALUE, "null program");
        return;
    }
    glValidateProgram(program->name());
}

void WebGLContext::bindAttribLocation(WebGLProgram* program, GLuint index, const std::string& name) {
    if (!ready()) {
        return;
    }
    if (!program) {
        reportError("bindAttribLocation", GL_INVALID_VALUE, "null program");
        return;
    }
    GLState::bindAttribLocation(program->name(), index, name.c_str());
}

void WebGLContext::shaderSource(WebGLShader* shader, const std::string& source) {
    if (!ready()) {
        return;
    }
    if (!shader) {
        reportError("shaderSource", GL_INVALID_VALUE, "null shader");
        return;
    }
    // The shader keeps the source exactly as the script gave it. GL instead compiles the text
    // returned by hoistExtensionDirectives.
    shader->setSource(source);
    const std::string compiled = hoistExtensionDirectives(source);
    const GLchar* text = compiled.c_str();
    // The explicit length means GL reads exactly compiled.size() bytes and does not look for a
    // terminator.
    const GLint length = static_cast<GLint>(compiled.size());
    glShaderSource(shader->name(), 1, &text, &length);
}

// Attachments change only a framebuffer the game bound: without one, GL would attach to the
// canvas's own drawing buffer (a framebuffer object here) where WebGL refuses the call.
void WebGLContext::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                           WebGLRenderbuffer* renderbuffer) {
    // A null renderbuffer detaches what the attachment held.
    if (ready() && gameFramebufferBound("framebufferRenderbuffer", target)) {
        // GL is changed first, and then the framebuffer's record mirrors it. This call passes
        // false with zero target and level, where framebufferTexture2D passes true, its textarget
        // and level.
        framebufferRenderbufferName(target, attachment, renderbufferTarget, renderbuffer ? renderbuffer->name() : 0);
        m_framebufferBinding->attach(attachment, renderbuffer, false, 0, 0);
    }
}

void WebGLContext::framebufferRenderbufferName(GLenum target, GLenum attachment, GLenum, GLuint name) {
    // The renderbuffer target argument is ignored and GL_RENDERBUFFER is always used. GL is called
    // only when a game framebuffer is recorded and GL's bound framebuffer is non-zero.
    if (ready() && m_framebufferBinding && GLState::current()->framebuffer != 0) {
        GLState::framebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, name);
    }
}

// Returns false after reporting INVALID_ENUM for any target other than FRAMEBUFFER, or
// INVALID_OPERATION when the game has bound none.
bool WebGLContext::gameFramebufferBound(const char* call, GLenum target) {
    if (target != GL_FRAMEBUFFER) {
        reportError(call, GL_INVALID_ENUM, "target must be FRAMEBUFFER");
        return false;
    }
    // With none of the game's bound, GL's binding is the canvas's own drawing buffer, which an
    // attachment would take over for good.
    if (!m_framebufferBinding) {
        reportError(call, GL_INVALID_OPERATION, "no framebuffer bound");
        return false;
    }
    return true;
}

void WebGLContext::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                        WebGLTexture* texture, GLint level) {
    // A null texture detaches what the attachment held; a deleted one changes nothing.
    if (ready() && gameFramebufferBound("framebufferTexture2D", target) && (!texture || texture->name() != 0)) {
        GLState::framebufferTexture2D(target, attachment, textarget, texture ? texture->name() : 0, level);
        // The record takes the texture, or null, with its textarget and level, so it matches the
        // attachment just made in GL.
        m_framebufferBinding->attach(attachment, texture, true, textarget, level);
    }
}

void WebGLContext::renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) {
    if (!ready() || target != GL_RENDERBUFFER) {
        return;
    }
    // Negative sizes, or sizes above m_maxRenderbufferSize, are refused before GL sees them. For
    // example, with a maximum of 4096, a height of 4097 reports INVALID_VALUE and allocates
    // nothing.
    if (width < 0 || height < 0 || width > m_maxRenderbufferSize || height > m_maxRenderbufferSize) {
        reportError("renderbufferStorage", GL_INVALID_VALUE, "size out of range");
        return;
    }
    // The checks leave GL nothing to refuse but memory: the size is recorded with the call.
    const auto storage = [&](GLenum format) {
        GLState::renderbufferStorage(target, format, width, height);
        // With no renderbuffer bound there is nothing to record the size on, and only GL is
        // called.
        if (m_renderbufferBinding) {
            m_renderbufferBinding->setSize({width, height});
        }
    };
    switch (internalFormat) {
        case GL_RGBA4:
        case GL_RGB5_A1:
        case GL_RGB565:
        case GL_DEPTH_COMPONENT16:
        case kDepthComponent24OES:
        case GL_STENCIL_INDEX8:
            storage(internalFormat);
            return;
        case kDepthStencil:
            // The depth-stencil request becomes the packed kDepth24Stencil8OES format only when
            // the GL context reports packed support. Without it, control breaks out to the enum
            // error.
            if (m_glContext->packedDepthStencil()) {
                storage(kDepth24Stencil8OES);
                return;
            }
            break;
        default:
            break;
    }
    // Reached for every format not listed above, and for kDepthStencil without packed support. No
    // storage is made in either case.
    reportError("renderbufferStorage", GL_INVALID_ENUM, "invalid internalformat");
}

}  // namespace tavix
