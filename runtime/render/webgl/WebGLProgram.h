#pragma once

#include <cstdint>
#include <vector>

#include "runtime/render/webgl/WebGLShader.h"

namespace tavix {

// A program with at most one vertex and one fragment shader attached. The slots hold plain
// pointers without a reference: they only answer "is one attached", never reach the shader.
class WebGLProgram final : public WebGLObject {
public:
    static WebGLProgram* create();
    ~WebGLProgram() override;

    // False for none, a deleted shader, a type other than vertex or fragment, or a filled slot.
    bool attachShader(const WebGLShader* shader);
    // False unless `shader` is the one in the slot of its type.
    bool detachShader(const WebGLShader* shader);

    // Reads the link status and the locations of the active attributes (a matrix takes one per
    // column) after a link.
    void linked();
    bool linkSucceeded() const { return m_linked; }
    // The attribute locations the linked program reads: the arrays draws check.
    const std::vector<GLuint>& attributeLocations() const { return m_attributeLocations; }
    // What ties its uniform locations to it (1 to 32767, taken in turn by new programs and at each
    // link, skipping those live programs hold): a location of another program, or of this one
    // before its last link, is refused.
    uint16_t tag() const { return m_tag; }

private:
    explicit WebGLProgram(GLuint name);

    const WebGLShader* m_vertexShader = nullptr;
    const WebGLShader* m_fragmentShader = nullptr;
    bool m_linked = false;
    uint16_t m_tag;
    std::vector<GLuint> m_attributeLocations;
};

}  // namespace tavix
