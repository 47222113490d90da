#include "runtime/render/webgl/WebGLProgram.h"

#include <array>

#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

// Tags fit the 15 bits a location's code keeps for them.
constexpr uint16_t kLastTag = 0x7FFF;

uint16_t g_lastTag = 0;

// Programs holding each tag (main thread only, as the contexts are).
std::array<uint32_t, kLastTag + 1>& tagHolders() {
    static std::array<uint32_t, kLastTag + 1> holders{};
    return holders;
}

// The next tag after the last one given that no live program holds, so that a location is never
// taken for another live program's; only with every tag held is one shared.
uint16_t takeTag() {
    auto& holders = tagHolders();
    uint16_t tag = g_lastTag;
    for (uint16_t tried = 0; tried < kLastTag; ++tried) {
        tag = static_cast<uint16_t>(tag % kLastTag + 1);
        if (holders[tag] == 0) {
            break;
        }
    }
    ++holders[tag];
    g_lastTag = tag;
    return tag;
}

void releaseTag(uint16_t tag) {
    auto& holders = tagHolders();
    if (holders[tag] > 0) {
        --holders[tag];
    }
}

}  // namespace

WebGLProgram::WebGLProgram(GLuint name) : WebGLObject(name, WebGLClass::Program), m_tag(takeTag()) {}

WebGLProgram* WebGLProgram::create() {
    return new WebGLProgram(GLState::createProgram());
}

WebGLProgram::~WebGLProgram() {
    releaseTag(m_tag);
    if (name() != 0) {
        GLState::deleteProgram(name());
    }
}

bool WebGLProgram::attachShader(const WebGLShader* shader) {
    if (!shader || shader->name() == 0) {
        return false;
    }
    const WebGLShader** slot = shader->type() == GL_VERTEX_SHADER     ? &m_vertexShader
                               : shader->type() == GL_FRAGMENT_SHADER ? &m_fragmentShader
                                                                      : nullptr;
    if (!slot || *slot) {
        return false;
    }
    *slot = shader;
    return true;
}

bool WebGLProgram::detachShader(const WebGLShader* shader) {
    if (!shader || shader->name() == 0) {
        return false;
    }
    const WebGLShader** slot = shader->type() == GL_VERTEX_SHADER     ? &m_vertexShader
                               : shader->type() == GL_FRAGMENT_SHADER ? &m_fragmentShader
                                                                      : nullptr;
    if (!slot || *slot != shader) {
        return false;
    }
    *slot = nullptr;
    return true;
}

void WebGLProgram::linked() {
    // A link, whether it succeeds or not, makes the program's earlier uniform locations invalid.
    releaseTag(m_tag);
    m_tag = takeTag();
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
