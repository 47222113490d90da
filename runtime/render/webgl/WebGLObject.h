#pragma once

#include <GLES2/gl2.h>

#include "runtime/core/CoreObject.h"
#include "runtime/render/webgl/WebGLScriptClasses.h"

namespace tavix {

class NativeContext;

// Common base of the script-visible WebGL objects: one GL object name, deleted with the last
// reference unless a WebGL delete operation already deleted it (the name is then 0). All contexts
// of the runtime share one set of GL objects, so the deletes run on whatever context is current.
class WebGLObject : public CoreObject {
public:
    GLuint name() const { return m_name; }
    // After a WebGL delete operation: the GL object is gone, the record lives on.
    void clearName() { m_name = 0; }
    NativeContext* nativeContext() const { return m_nativeContext; }

    void createJSObject(JSContextRef context) override;

protected:
    WebGLObject(GLuint name, WebGLClass scriptClass);

private:
    GLuint m_name;
    NativeContext* m_nativeContext;
    WebGLClass m_scriptClass;
};

class WebGLBuffer final : public WebGLObject {
public:
    static WebGLBuffer* create();
    ~WebGLBuffer() override;

private:
    explicit WebGLBuffer(GLuint name) : WebGLObject(name, WebGLClass::Buffer) {}
};

class WebGLFramebuffer final : public WebGLObject {
public:
    static WebGLFramebuffer* create();
    ~WebGLFramebuffer() override;

private:
    explicit WebGLFramebuffer(GLuint name) : WebGLObject(name, WebGLClass::Framebuffer) {}
};

class WebGLRenderbuffer final : public WebGLObject {
public:
    static WebGLRenderbuffer* create();
    ~WebGLRenderbuffer() override;

private:
    explicit WebGLRenderbuffer(GLuint name) : WebGLObject(name, WebGLClass::Renderbuffer) {}
};

class WebGLShader final : public WebGLObject {
public:
    // The type is stored as given; GL judges it.
    static WebGLShader* create(GLenum type);
    ~WebGLShader() override;
    GLenum type() const { return m_type; }

private:
    WebGLShader(GLuint name, GLenum type) : WebGLObject(name, WebGLClass::Shader), m_type(type) {}
    GLenum m_type;
};

}  // namespace tavix
