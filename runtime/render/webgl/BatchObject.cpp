/*
 * Ties a numbered script handle to the WebGL object a batched create later adopts; the object
 * keeps a back pointer to the handle, cleared whenever the pair parts.
 */
#include "runtime/render/webgl/BatchObject.h"

#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/webgl/GLBatch.h"

namespace tavix {

BatchObject::BatchObject(GLBatch* owner) : m_owner(owner) {}

// The back pointer is cleared while the object is still referenced, before the reference drops;
// only a handle given a positive id leaves the owner's table.
BatchObject::~BatchObject() {
    forgetObject();
    m_object.reset();
    if (m_id > 0) {
        m_owner->removeBatchObject(m_id);
    }
}

void BatchObject::createJSObject(JSContextRef context) {
    makeWrapper(context, webglScriptClass(WebGLClass::BatchObject), this);
}

void BatchObject::adopt(int kind, WebGLObject* object) {
    forgetObject();
    m_kind = kind;
    m_object = ObjectRef<WebGLObject>::adopt(object);
    if (object) {
        object->setBatchObject(this);
    }
}

void BatchObject::forgetObject() {
    // The WebGL object may outlive this stand-in (a binding or attachment keeps it).
    if (m_object && m_object->batchObject() == this) {
        m_object->setBatchObject(nullptr);
    }
}

}  // namespace tavix
