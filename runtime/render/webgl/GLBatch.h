#pragma once

#include <memory>
#include <string>

#include "runtime/core/CoreObject.h"
#include "runtime/core/IdTable.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/Variant.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

class BatchObject;
class CanvasContext;
class GLBatch;
class ScriptBufferReader;
class WebGLContext;

// A canvas context entered in a GLBatch's context table: a WebGL context or a 2D one. Owned by the
// context, which destroys it with itself (the id is then dead).
class BatchContextRecord {
public:
    BatchContextRecord(GLBatch* owner, WebGLContext* webgl);
    BatchContextRecord(GLBatch* owner, CanvasContext* canvas2d);
    ~BatchContextRecord();
    BatchContextRecord(const BatchContextRecord&) = delete;
    BatchContextRecord& operator=(const BatchContextRecord&) = delete;

    int id() const { return m_id; }
    WebGLContext* webgl() const { return m_webgl; }
    CanvasContext* canvas2d() const { return m_canvas2d; }

private:
    ObjectRef<GLBatch> m_owner;
    int m_id = -1;
    WebGLContext* m_webgl = nullptr;
    CanvasContext* m_canvas2d = nullptr;
};

// One 2D command (3001-3044) of a buffer: its id, its argument words (all inside the buffer) and
// its text argument when it has one.
struct Batch2dCommand {
    uint32_t id;
    const ScriptBufferReader& buffer;
    size_t first;  // word index of the first argument
    size_t count;  // argument words, the text's included
    const std::string& text;

    uint32_t u(size_t index) const;
    int32_t i(size_t index) const;
    float f(size_t index) const;
    // The double in words index and index + 1, in the order a Float64Array lays them out.
    double d(size_t index) const;
};

// The 2D side of the batch, which the canvas 2D library installs: it hands 2D contexts their
// records and runs the 2D commands on the context the buffer selected.
struct Batch2dHooks {
    void (*adoptRecord)(CanvasContext* context, std::unique_ptr<BatchContextRecord> record) = nullptr;
    void (*run)(CanvasContext* context, const Batch2dCommand& command) = nullptr;
};

// The executor of the batched command buffer the built-in scripts write, with the tables of batch
// objects and context records the commands address by number. Buffer words are untrusted: every
// read is bounded by the buffer's byte length and the given word count; a command that does not
// fit, or an unterminated string, ends the buffer with an error. Main thread only.
class GLBatch final : public CoreObject {
public:
    GLBatch() = default;
    ~GLBatch() override = default;

    // Runs the first `words` 32-bit words of `buffer`.
    void flushCommands(const ScriptBufferReader& buffer, int64_t words);
    // `count` new batch objects, each entered in the table; their ids are the objects' id().
    std::vector<ObjectRef<BatchObject>> createBatchObjects(int count);
    // Enters `context` (a WebGL context, or a 2D one once the 2D hooks are in; anything else gives
    // -1) and returns its id.
    int getContextBatchId(CoreObject* context);
    static void setBatch2dHooks(const Batch2dHooks& hooks);
    static const Batch2dHooks& batch2dHooks();
    void bindBuffer(int contextId, GLenum target, BatchObject* buffer);
    // The batch object of this GLBatch that stands for `object` (a WebGL object a query answered
    // with); null for anything else.
    BatchObject* batchObjectFor(CoreObject* object) const;

    // Queries on the context the last select command chose.
    bool getActiveAttrib(BatchObject* program, GLuint index, ActiveVariable& out);
    bool getActiveUniform(BatchObject* program, GLuint index, ActiveVariable& out);
    GLint getAttribLocation(BatchObject* program, const std::string& name);
    std::string getProgramInfoLog(BatchObject* program);
    Variant getProgramParameter(BatchObject* program, GLenum pname);
    std::string getShaderInfoLog(BatchObject* shader);
    Variant getShaderParameter(BatchObject* shader, GLenum pname);
    Variant getShaderSource(BatchObject* shader);
    GLint getUniformLocation(BatchObject* program, const std::string& name);
    // `location` is the GL location itself, as getUniformLocation answers it.
    Variant getUniform(BatchObject* program, GLint location);
    bool isBuffer(BatchObject* object);
    bool isFramebuffer(BatchObject* object);
    bool isProgram(BatchObject* object);
    bool isRenderbuffer(BatchObject* object);
    bool isShader(BatchObject* object);
    bool isTexture(BatchObject* object);
    void shaderSource(BatchObject* shader, const std::string& source);

    // Table bookkeeping of BatchObject and BatchContextRecord.
    int addBatchObject(BatchObject* object) { return m_batchObjects.add(object); }
    void removeBatchObject(int id) { m_batchObjects.remove(id); }
    int addContextRecord(BatchContextRecord* record) { return m_contextRecords.add(record); }
    void removeContextRecord(int id);
    BatchObject* batchObject(int id) const { return static_cast<BatchObject*>(m_batchObjects.get(id)); }
    BatchContextRecord* contextRecord(int id) const {
        return static_cast<BatchContextRecord*>(m_contextRecords.get(id));
    }
    BatchContextRecord* currentRecord() const { return m_currentRecord; }
    void setCurrentRecord(BatchContextRecord* record) { m_currentRecord = record; }

private:
    WebGLContext* currentContext() const;

    BatchContextRecord* m_currentRecord = nullptr;
    IdTable m_batchObjects;
    IdTable m_contextRecords;
};

}  // namespace tavix
