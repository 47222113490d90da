/*
 * Keeps a program's record: the shaders held in its two slots, a link number, the uniform location
 * codes handed out under that number, and the attribute locations read after a link. linked() must
 * run after each GL link, so that old codes and attribute lists never outlive the link they came
 * from.
 */
#include "runtime/render/webgl/WebGLProgram.h"

#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/UniformLocationCodes.h"

namespace tavix {

namespace {

// Shared by all programs and preincremented, so the first program gets 1 and each construction or
// link takes a value no program had before.
uint64_t g_lastLink = 0;

}  // namespace

WebGLProgram::WebGLProgram(GLuint name) : WebGLObject(name, WebGLClass::Program), m_link(++g_lastLink) {}

WebGLProgram* WebGLProgram::create() {
    return new WebGLProgram(GLState::createProgram());
}

// Codes go back to UniformLocationCodes first; a name of 0 means a WebGL delete already removed
// the GL program.
WebGLProgram::~WebGLProgram() {
    releaseLocationCodes();
    if (name() != 0) {
        GLState::deleteProgram(name());
    }
}

ObjectRef<WebGLShader>* WebGLProgram::slotOf(const WebGLShader* shader) {
    if (!shader || shader->name() == 0) {
        return nullptr;
    }
    return shader->type() == GL_VERTEX_SHADER     ? &m_vertexShader
           : shader->type() == GL_FRAGMENT_SHADER ? &m_fragmentShader
                                                  : nullptr;
}

bool WebGLProgram::attachShader(WebGLShader* shader) {
    ObjectRef<WebGLShader>* slot = slotOf(shader);
    // A filled slot refuses even the shader already in it, so replacing one needs a detach first.
    if (!slot || *slot) {
        return false;
    }
    *slot = ObjectRef<WebGLShader>(shader);
    return true;
}

bool WebGLProgram::detachShader(const WebGLShader* shader) {
    ObjectRef<WebGLShader>* slot = slotOf(shader);
    if (!slot || slot->get() != shader) {
        return false;
    }
    slot->reset();
    return true;
}

const WebGLShader* WebGLProgram::attachedShader(GLenum type) const {
    return type == GL_VERTEX_SHADER ? m_vertexShader.get() : type == GL_FRAGMENT_SHADER ? m_fragmentShader.get() : nullptr;
}

uint32_t WebGLProgram::locationCode(GLint location) {
    // One lookup either finds the code or inserts a placeholder 0, which is replaced by a fresh
    // code only when newly added; locationCode(3) called twice within one link gives the same
    // code.
    const auto [found, added] = m_locationCodes.try_emplace(location, 0);
    if (added) {
        found->second = UniformLocationCodes::give(m_link, location);
    }
    return found->second;
}

void WebGLProgram::releaseLocationCodes() {
    for (const auto& [location, code] : m_locationCodes) {
        UniformLocationCodes::release(code);
    }
    m_locationCodes.clear();
}

void WebGLProgram::linked() {
    // A link, whether it succeeds or not, makes the program's earlier uniform locations invalid.
    releaseLocationCodes();
    m_link = ++g_lastLink;
    m_attributeLocations.clear();
    GLint status = GL_FALSE;
    GLState::getProgramiv(name(), GL_LINK_STATUS, &status);
    m_linked = status == GL_TRUE;
    if (!m_linked) {
        return;
    }
    GLint count = 0;
    GLState::getProgramiv(name(), GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        ActiveVariable attribute;
        if (!GLState::getActiveAttrib(name(), static_cast<GLuint>(i), attribute)) {
            continue;
        }
        const GLint location = GLState::getAttribLocation(name(), attribute.name.c_str());
        if (location < 0) {
            continue;
        }
        // A matrix attribute spans one location per column, so a mat3 at location 2 adds 2, 3 and
        // 4; every other type adds only its own location.
        const int columns = attribute.type == GL_FLOAT_MAT2   ? 2
                            : attribute.type == GL_FLOAT_MAT3 ? 3
                            : attribute.type == GL_FLOAT_MAT4 ? 4
                                                              : 1;
        for (int c = 0; c < columns; ++c) {
            m_attributeLocations.push_back(static_cast<GLuint>(location + c));
        }
    }
}

}  // namespace tavix
