#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/core/ObjectRef.h"
#include "runtime/render/webgl/WebGLShader.h"

namespace tavix {

// A program with at most one vertex and one fragment shader attached. An attached shader is held,
// as a browser holds it: script may drop it and GL still has it attached, and a slot must never
// name a freed shader (another made at its address would pass for it).
class WebGLProgram final : public WebGLObject {
public:
    static WebGLProgram* create();
    ~WebGLProgram() override;

    // False for none, a deleted shader, a type other than vertex or fragment, or a filled slot.
    bool attachShader(WebGLShader* shader);
    // False unless `shader` is the one in the slot of its type.
    bool detachShader(const WebGLShader* shader);
    const WebGLShader* attachedShader(GLenum type) const;

    // Reads the link status and the locations of the active attributes (a matrix takes one per
    // column) after a link.
    void linked();
    bool linkSucceeded() const { return m_linked; }
    // The attribute locations the linked program reads: the arrays draws check.
    const std::vector<GLuint>& attributeLocations() const { return m_attributeLocations; }
    // What ties its uniform locations to it: a number new at its making and at each link, which no
    // other program ever had (a location of another program, or of this one before its last link,
    // is refused).
    uint64_t link() const { return m_link; }
    // The code script holds for one of its locations: the same one each time within a link.
    uint32_t locationCode(GLint location);

private:
    explicit WebGLProgram(GLuint name);

    ObjectRef<WebGLShader>* slotOf(const WebGLShader* shader);

    ObjectRef<WebGLShader> m_vertexShader;
    ObjectRef<WebGLShader> m_fragmentShader;
    void releaseLocationCodes();

    bool m_linked = false;
    uint64_t m_link;
    std::unordered_map<GLint, uint32_t> m_locationCodes;
    std::vector<GLuint> m_attributeLocations;
};

}  // namespace tavix
