#pragma once

#include <string>

#include "runtime/core/CoreObject.h"
#include "runtime/core/IdTable.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/Variant.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

class BatchObject;
class GLBatch;
class ScriptBufferReader;
class WebGLContext;

// A canvas context entered in a GLBatch's context table; owned by the context, which destroys it
// with itself (the id is then dead).
class BatchContextRecord {
public:
    BatchContextRecord(GLBatch* owner, WebGLContext* webgl);
    ~BatchContextRecord();
    BatchContextRecord(const BatchContextRecord&) = delete;
    BatchContextRecord& operator=(const BatchContextRecord&) = delete;

    int id() const { return m_id; }
    WebGLContext* webgl() const { return m_webgl; }

private:
    ObjectRef<GLBatch> m_owner;
    int m_id = -1;
    WebGLContext* m_webgl;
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
    // Enters `context` (a WebGL context; anything else gives -1) and returns its id.
    int getContextBatchId(CoreObject* context);
    void bindBuffer(int contextId, GLenum target, BatchObject* buffer);
    // The batch object of this GLBatch that stands for `object` (a WebGL object a query answered
    // with); null for anything else.
    BatchObject* batchObjectFor(CoreObject* object) const;

    // Queries on the context the last select command chose.
    bool getActiveAttrib(BatchObject* program, GLuint index, ActiveVariable& out);
    bool getActiveUniform(BatchObject* program, GLuint index, ActiveVariable& out);
    GLint getAttribLocation(BatchObject* program, const std::string& name);
    std::string getProgramInfoLog(BatchObject* program);
    GLint getProgramParameter(BatchObject* program, GLenum pname);
    std::string getShaderInfoLog(BatchObject* shader);
    GLint getShaderParameter(BatchObject* shader, GLenum pname);
    GLint getUniformLocation(BatchObject* program, const std::string& name);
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
