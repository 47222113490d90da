#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/renderer/ShaderTable.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavix {

class WebGLContext;
class WebGLProgram;
class WebGLShader;

// One linked program with what the renderer looks up on it.
struct ProgramRecord {
    struct Uniform {
        std::string name;
        GLenum type = 0;
        GLint location = -1;
    };
    struct Attribute {
        std::string name;
        GLint location = -1;
    };

    ProgramRecord();
    ~ProgramRecord();

    std::vector<Uniform> uniforms;
    std::vector<Attribute> attributes;
    std::string vertexSource;
    std::string fragmentSource;
    int32_t vertexHash = 0;
    int32_t fragmentHash = 0;
    ObjectRef<WebGLShader> vertexShader;
    ObjectRef<WebGLShader> fragmentShader;
    ObjectRef<WebGLProgram> program;
    bool linked = false;
    // The viewport the program's uniforms were last set for by a draw without a filter or a
    // texture size (-1: not so set).
    float plainUniformsWidth = -1;
    float plainUniformsHeight = -1;
};

// The programs of one renderer's WebGL context: the built-in ones by slot, made on first use, and
// any other by its pair of sources, so filters with the same shaders share one program. A program
// that fails to compile or link is logged and kept; it draws nothing visible. Main thread only.
class ProgramCache {
public:
    explicit ProgramCache(WebGLContext& context) : m_context(context) {}
    // Shaders detached and deleted, programs deleted.
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    ProgramRecord& getProgram(ShaderSlot slot);
    // `name` only names the program in messages.
    ProgramRecord& findOrCreateProgram(const char* name, const std::string& vertexSource,
                                       const std::string& fragmentSource);
    size_t size() const { return m_records.size(); }
    // Forgets which uniforms the programs hold (others may have set them): each is set again.
    void forgetUniforms();

    // h = h x 131 + byte, the byte signed, in wrapping 32-bit arithmetic.
    static int32_t hashSource(const std::string& source);

private:
    ObjectRef<WebGLShader> compile(GLenum type, const std::string& source);

    WebGLContext& m_context;
    std::vector<std::unique_ptr<ProgramRecord>> m_records;
    ProgramRecord* m_slots[ShaderSlotCount] = {};
};

}  // namespace tavix
