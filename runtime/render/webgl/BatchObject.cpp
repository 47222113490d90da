#include "runtime/render/webgl/BatchObject.h"

#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/webgl/GLBatch.h"

namespace tavix {

BatchObject::BatchObject(GLBatch* owner) : m_owner(owner) {}

BatchObject::~BatchObject() {
    m_object.reset();
    if (m_id > 0) {
        m_owner->removeBatchObject(m_id);
    }
}

void BatchObject::createJSObject(JSContextRef context) {
    makeWrapper(context, webglScriptClass(WebGLClass::BatchObject), this);
}

void BatchObject::adopt(int kind, WebGLObject* object) {
    m_kind = kind;
    m_object = ObjectRef<WebGLObject>::adopt(object);
}

}  // namespace tavix
