/*
 * Compiles, links and keeps the WebGL shader programs of one context. getProgram fills its slot on
 * first use through findOrCreateProgram. That method returns a record whose two sources match,
 * comparing hashes before text. Otherwise it compiles both shaders, links them, and on success
 * lists each active attribute and uniform with its location. Records are held by unique_ptr, so
 * the references handed out and kept in slots stay valid as the vector grows. The destructor
 * detaches and deletes every program and shader through the context, so the context must outlive
 * the cache.
 */
#include "runtime/render/displaylist/renderer/ProgramCache.h"

#include "runtime/core/Log.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLShader.h"

namespace tavix {

ProgramRecord::ProgramRecord() = default;
ProgramRecord::~ProgramRecord() = default;

// Each program is detached from its two shaders before it is deleted, and the shaders are then
// deleted.
ProgramCache::~ProgramCache() {
    for (auto& record : m_records) {
        if (record->program) {
            m_context.detachShader(record->program.get(), record->vertexShader.get());
            m_context.detachShader(record->program.get(), record->fragmentShader.get());
            m_context.deleteProgram(record->program.get());
        }
        m_context.deleteShader(record->vertexShader.get());
        m_context.deleteShader(record->fragmentShader.get());
    }
}

int32_t ProgramCache::hashSource(const std::string& source) {
    uint32_t hash = 0;
    for (char c : source) {
        // Example: "ab" hashes to 97 × 131 + 98 = 12805. A byte above 127 adds as a negative
        // value, with the sum wrapping modulo 2^32.
        hash = hash * 131u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return static_cast<int32_t>(hash);
}

ProgramRecord& ProgramCache::getProgram(ShaderSlot slot) {
    // The slot caches a pointer into m_records. Two slots whose sources match end up pointing at
    // the same record.
    if (!m_slots[slot]) {
        const ShaderSource& source = shaderSource(slot);
        m_slots[slot] = &findOrCreateProgram(source.name, source.vertex, source.fragment);
    }
    return *m_slots[slot];
}

void ProgramCache::forgetUniforms() {
    for (const std::unique_ptr<ProgramRecord>& record : m_records) {
        // Setting -1 makes the next plain draw with each program set its uniforms again.
        record->plainUniformsWidth = -1;
        record->plainUniformsHeight = -1;
    }
}

ObjectRef<WebGLShader> ProgramCache::compile(GLenum type, const std::string& source) {
    auto shader = ObjectRef<WebGLShader>::adopt(WebGLShader::create(type));
    m_context.shaderSource(shader.get(), source);
    m_context.compileShader(shader.get());
    // A failed compile is only logged. The shader is still returned and attached, so the link then
    // fails and the record is kept as unlinked.
    if (m_context.getShaderParameter(shader.get(), GL_COMPILE_STATUS) != GL_TRUE) {
        // The message names the vertex shader for either kind.
        logMessage(LogError, "%s%s", "ERROR::SHADER::VERTEX::COMPILATION_FAILED: msg: ",
                   m_context.getShaderInfoLog(shader.get()).c_str());
    }
    return shader;
}

ProgramRecord& ProgramCache::findOrCreateProgram(const char* name, const std::string& vertexSource,
                                                 const std::string& fragmentSource) {
    const int32_t vertexHash = hashSource(vertexSource);
    const int32_t fragmentHash = hashSource(fragmentSource);
    // The search is linear. The cheap hash test comes first, and the full text comparison keeps
    // two sources that collide from sharing a program.
    for (auto& record : m_records) {
        if (record->vertexHash == vertexHash && record->fragmentHash == fragmentHash &&
            record->vertexSource == vertexSource && record->fragmentSource == fragmentSource) {
            return *record;
        }
    }
    auto record = std::make_unique<ProgramRecord>();
    record->vertexShader = compile(GL_VERTEX_SHADER, vertexSource);
    record->fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentSource);
    record->program = ObjectRef<WebGLProgram>::adopt(WebGLProgram::create());
    WebGLProgram* program = record->program.get();
    m_context.attachShader(program, record->vertexShader.get());
    m_context.attachShader(program, record->fragmentShader.get());
    m_context.linkProgram(program);
    record->linked = m_context.getProgramParameter(program, GL_LINK_STATUS) == GL_TRUE;
    if (!record->linked) {
        logMessage(LogError, "ERROR::SHADER(%s)::PROGRAM::LINKING_FAILED::%s", name,
                   m_context.getProgramInfoLog(program).c_str());
    }
    record->vertexSource = vertexSource;
    record->fragmentSource = fragmentSource;
    record->vertexHash = vertexHash;
    record->fragmentHash = fragmentHash;
    // An unlinked record keeps empty attribute and uniform lists.
    if (record->linked) {
        const GLint attributes = m_context.getProgramParameter(program, GL_ACTIVE_ATTRIBUTES);
        for (GLint i = 0; i < attributes; ++i) {
            ActiveVariable variable;
            // An index for which the query fails is skipped, so the list can be shorter than the
            // active count.
            if (m_context.getActiveAttrib(program, static_cast<GLuint>(i), variable)) {
                record->attributes.push_back({variable.name, m_context.getAttribLocation(program, variable.name)});
            }
        }
        const GLint uniforms = m_context.getProgramParameter(program, GL_ACTIVE_UNIFORMS);
        for (GLint i = 0; i < uniforms; ++i) {
            ActiveVariable variable;
            if (m_context.getActiveUniform(program, static_cast<GLuint>(i), variable)) {
                record->uniforms.push_back({variable.name, static_cast<GLenum>(variable.type),
                                            m_context.getUniformLocationRaw(program, variable.name)});
            }
        }
    }
    // The record is moved into the vector, but its heap address is unchanged, so the returned
    // reference stays valid.
    m_records.push_back(std::move(record));
    return *m_records.back();
}

}  // namespace tavix
