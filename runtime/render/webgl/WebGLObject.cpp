#include "runtime/render/webgl/WebGLObject.h"

#include "runtime/core/NativeContext.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

WebGLObject::WebGLObject(GLuint name, WebGLClass scriptClass)
    : m_name(name), m_nativeContext(NativeContext::current()), m_scriptClass(scriptClass) {}

void WebGLObject::createJSObject(JSContextRef context) {
    makeWrapper(context, webglScriptClass(m_scriptClass), this);
}

// The create functions return the object with its creation reference, for the caller to adopt.
WebGLBuffer* WebGLBuffer::create() {
    return new WebGLBuffer(GLState::genBuffer());
}

WebGLBuffer::~WebGLBuffer() {
    if (name() != 0) {
        GLState::deleteBuffer(name());
    }
}

WebGLFramebuffer* WebGLFramebuffer::create() {
    return new WebGLFramebuffer(GLState::genFramebuffer());
}

WebGLFramebuffer::~WebGLFramebuffer() {
    if (name() != 0) {
        GLState::deleteFramebuffer(name());
    }
}

WebGLRenderbuffer* WebGLRenderbuffer::create() {
    return new WebGLRenderbuffer(GLState::genRenderbuffer());
}

WebGLRenderbuffer::~WebGLRenderbuffer() {
    if (name() != 0) {
        GLState::deleteRenderbuffer(name());
    }
}

WebGLShader* WebGLShader::create(GLenum type) {
    return new WebGLShader(GLState::createShader(type), type);
}

WebGLShader::~WebGLShader() {
    if (name() != 0) {
        GLState::deleteShader(name());
    }
}

}  // namespace tavix
