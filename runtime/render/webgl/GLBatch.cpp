/*
 * Carries a script's batched GL calls to the WebGL context of the current record. It hands out
 * numbered context records and object handles. Records register on construction and leave on
 * destruction. 2D canvases join only through the hooks set by setBatch2dHooks. A handle resolves
 * to its object only when its kind matches, so a handle of the wrong kind reaches WebGL as null.
 */
#include "runtime/render/webgl/GLBatch.h"

#include <cstring>

#include "runtime/core/CanvasContext.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/webgl/BatchObject.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

// Shared by every GLBatch: a 2D canvas is refused until adoptRecord is set.
Batch2dHooks g_batch2d;

}  // namespace

// The id comes from the owner's table during construction, so it is known before the record is
// handed over.
BatchContextRecord::BatchContextRecord(GLBatch* owner, WebGLContext* webgl) : m_owner(owner), m_webgl(webgl) {
    m_id = owner->addContextRecord(this);
}

BatchContextRecord::BatchContextRecord(GLBatch* owner, CanvasContext* canvas2d)
    : m_owner(owner), m_canvas2d(canvas2d) {
    m_id = owner->addContextRecord(this);
}

void GLBatch::setBatch2dHooks(const Batch2dHooks& hooks) {
    g_batch2d = hooks;
}

const Batch2dHooks& GLBatch::batch2dHooks() {
    return g_batch2d;
}

// An index at or past count reads 0 instead of touching the buffer.
uint32_t Batch2dCommand::u(size_t index) const {
    return index < count ? buffer.at<uint32_t>(first + index) : 0;
}

int32_t Batch2dCommand::i(size_t index) const {
    return index < count ? buffer.at<int32_t>(first + index) : 0;
}

float Batch2dCommand::f(size_t index) const {
    return index < count ? buffer.at<float>(first + index) : 0.0f;
}

// A double spans two consecutive 32-bit words, copied bytewise in order; a word past the end reads
// 0 through u().
double Batch2dCommand::d(size_t index) const {
    const uint32_t words[2] = {u(index), u(index + 1)};
    double value;
    static_assert(sizeof value == sizeof words);
    std::memcpy(&value, words, sizeof value);
    return value;
}

BatchContextRecord::~BatchContextRecord() {
    m_owner->removeContextRecord(m_id);
}

// Clearing the current record first keeps currentContext() from returning the context of a record
// that is going away.
void GLBatch::removeContextRecord(int id) {
    if (m_currentRecord && m_currentRecord->id() == id) {
        m_currentRecord = nullptr;
    }
    m_contextRecords.remove(id);
}

// A count of zero returns an empty list silently; negative counts and counts above the limit are
// logged and also return an empty list.
std::vector<ObjectRef<BatchObject>> GLBatch::createBatchObjects(int count) {
    // Scripts take 50 at a time; a count far beyond that is a broken script, not a request.
    constexpr int kMostPerCall = 100000;
    std::vector<ObjectRef<BatchObject>> objects;
    if (count <= 0 || count > kMostPerCall) {
        if (count != 0) {
            logMessage(LogError, "glbatch: cannot create %d batch objects", count);
        }
        return objects;
    }
    objects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // adopt takes the creation reference, so the vector holds the only one. Each handle gets
        // its table id at once.
        auto object = ObjectRef<BatchObject>::adopt(new BatchObject(this));
        object->setId(addBatchObject(object.get()));
        objects.push_back(std::move(object));
    }
    return objects;
}

// Returns the new record's id, or -1 for a context that is neither WebGL nor a 2D canvas with
// hooks set. The record is moved into the context, which owns it from then on. Its destructor
// takes it out of this table when the context lets it go.
int GLBatch::getContextBatchId(CoreObject* context) {
    auto* webgl = dynamic_cast<WebGLContext*>(context);
    if (!webgl) {
        auto* canvas = dynamic_cast<CanvasContext*>(context);
        if (!canvas || canvas->kind() != CanvasContext::Kind2D || !g_batch2d.adoptRecord) {
            return -1;
        }
        auto record = std::make_unique<BatchContextRecord>(this, canvas);
        const int id = record->id();
        g_batch2d.adoptRecord(canvas, std::move(record));
        return id;
    }
    auto record = std::make_unique<BatchContextRecord>(this, webgl);
    const int id = record->id();
    webgl->setBatchRecord(std::move(record));
    return id;
}

// Null when no record is current or the current one has no WebGL context. Every query below then
// returns its empty result: false, -1, an empty string or a null Variant.
WebGLContext* GLBatch::currentContext() const {
    return m_currentRecord ? m_currentRecord->webgl() : nullptr;
}

// makeCurrent is called only when the record is not already the current one. A null handle or one
// of another kind binds null to the target.
void GLBatch::bindBuffer(int contextId, GLenum target, BatchObject* buffer) {
    BatchContextRecord* record = contextRecord(contextId);
    if (!record || !record->webgl()) {
        logMessage(LogError, "get context failed: context lost");
        return;
    }
    WebGLContext* gl = record->webgl();
    if (record != m_currentRecord) {
        gl->makeCurrent();
    }
    auto* object = buffer && buffer->kind() == BatchObject::Buffer ? buffer->object() : nullptr;
    gl->bindBuffer(target, static_cast<WebGLBuffer*>(object));
}

// Null unless the object is a WebGL object whose handle was made by this batch.
BatchObject* GLBatch::batchObjectFor(CoreObject* object) const {
    auto* webgl = dynamic_cast<WebGLObject*>(object);
    BatchObject* batch = webgl ? webgl->batchObject() : nullptr;
    return batch && batch->owner() == this ? batch : nullptr;
}

namespace {

// A null handle or one of another kind gives null.
template <class T>
T* objectOf(BatchObject* batch, int kind) {
    return batch && batch->kind() == kind ? static_cast<T*>(batch->object()) : nullptr;
}

}  // namespace

// out is reset first, so a failed call or one without a context leaves no stale data.
bool GLBatch::getActiveAttrib(BatchObject* program, GLuint index, ActiveVariable& out) {
    WebGLContext* gl = currentContext();
    out = {};
    return gl && gl->getActiveAttrib(objectOf<WebGLProgram>(program, BatchObject::Program), index, out);
}

bool GLBatch::getActiveUniform(BatchObject* program, GLuint index, ActiveVariable& out) {
    WebGLContext* gl = currentContext();
    out = {};
    return gl && gl->getActiveUniform(objectOf<WebGLProgram>(program, BatchObject::Program), index, out);
}

GLint GLBatch::getAttribLocation(BatchObject* program, const std::string& name) {
    WebGLContext* gl = currentContext();
    return gl ? gl->getAttribLocation(objectOf<WebGLProgram>(program, BatchObject::Program), name) : -1;
}

std::string GLBatch::getProgramInfoLog(BatchObject* program) {
    WebGLContext* gl = currentContext();
    return gl ? gl->getProgramInfoLog(objectOf<WebGLProgram>(program, BatchObject::Program)) : std::string();
}

Variant GLBatch::getProgramParameter(BatchObject* program, GLenum pname) {
    WebGLContext* gl = currentContext();
    return gl ? gl->programParameter(objectOf<WebGLProgram>(program, BatchObject::Program), pname)
              : Variant::null();
}

std::string GLBatch::getShaderInfoLog(BatchObject* shader) {
    WebGLContext* gl = currentContext();
    return gl ? gl->getShaderInfoLog(objectOf<WebGLShader>(shader, BatchObject::Shader)) : std::string();
}

Variant GLBatch::getShaderParameter(BatchObject* shader, GLenum pname) {
    WebGLContext* gl = currentContext();
    return gl ? gl->shaderParameter(objectOf<WebGLShader>(shader, BatchObject::Shader), pname) : Variant::null();
}

Variant GLBatch::getShaderSource(BatchObject* shader) {
    WebGLContext* gl = currentContext();
    return gl ? gl->shaderSourceOf(objectOf<WebGLShader>(shader, BatchObject::Shader)) : Variant::null();
}

// Example: code 0 (no location) gives -1 and code 1 gives 0.
GLint GLBatch::getUniformLocation(BatchObject* program, const std::string& name) {
    WebGLContext* gl = currentContext();
    if (!gl) {
        return -1;
    }
    // The batch numbers locations from 0, -1 for none: the code minus one.
    const uint32_t code =
        gl->uniformLocationCode(objectOf<WebGLProgram>(program, BatchObject::Program), name);
    return static_cast<GLint>(code) - 1;
}

// This reverses getUniformLocation's mapping. Location 0 becomes code 1, and -1 wraps through
// uint32 to code 0, meaning none.
Variant GLBatch::getUniform(BatchObject* program, GLint location) {
    WebGLContext* gl = currentContext();
    return gl ? gl->getUniform(objectOf<WebGLProgram>(program, BatchObject::Program),
                               UniformLocation::fromCode(static_cast<uint32_t>(location) + 1u))
              : Variant::null();
}

bool GLBatch::isBuffer(BatchObject* object) {
    WebGLContext* gl = currentContext();
    return gl && gl->isBuffer(objectOf<WebGLBuffer>(object, BatchObject::Buffer));
}

bool GLBatch::isFramebuffer(BatchObject* object) {
    WebGLContext* gl = currentContext();
    return gl && gl->isFramebuffer(objectOf<WebGLFramebuffer>(object, BatchObject::Framebuffer));
}

bool GLBatch::isProgram(BatchObject* object) {
    WebGLContext* gl = currentContext();
    return gl && gl->isProgram(objectOf<WebGLProgram>(object, BatchObject::Program));
}

bool GLBatch::isRenderbuffer(BatchObject* object) {
    WebGLContext* gl = currentContext();
    return gl && gl->isRenderbuffer(objectOf<WebGLRenderbuffer>(object, BatchObject::Renderbuffer));
}

bool GLBatch::isShader(BatchObject* object) {
    WebGLContext* gl = currentContext();
    return gl && gl->isShader(objectOf<WebGLShader>(object, BatchObject::Shader));
}

bool GLBatch::isTexture(BatchObject* object) {
    WebGLContext* gl = currentContext();
    return gl && gl->isTexture(objectOf<WebGLTexture>(object, BatchObject::Texture));
}

// Does nothing without a current WebGL context.
void GLBatch::shaderSource(BatchObject* shader, const std::string& source) {
    if (WebGLContext* gl = currentContext()) {
        gl->shaderSource(objectOf<WebGLShader>(shader, BatchObject::Shader), source);
    }
}

}  // namespace tavix
