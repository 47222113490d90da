#pragma once

#include <GLES2/gl2.h>

#include "runtime/core/CoreObject.h"
#include "runtime/render/webgl/WebGLScriptClasses.h"

namespace tavix {

class BatchObject;
class NativeContext;

// The width and height of a texture level's or a renderbuffer's storage.
struct StorageSize {
    int width = 0;
    int height = 0;
};

// Common base of the script-visible WebGL objects: one GL object name, deleted with the last
// reference unless a WebGL delete operation already deleted it (the name is then 0). All contexts
// of the runtime share one set of GL objects, so the deletes run on whatever context is current.
class WebGLObject : public CoreObject {
public:
    GLuint name() const { return m_name; }
    // After a WebGL delete operation: the GL object is gone, the record lives on.
    void clearName() { m_name = 0; }
    NativeContext* nativeContext() const { return m_nativeContext; }
    // The batch object that stands for this object in script on the batched path (not owned; it
    // clears itself when it goes); null for objects made by direct calls.
    BatchObject* batchObject() const { return m_batchObject; }
    void setBatchObject(BatchObject* object) { m_batchObject = object; }

    void createJSObject(JSContextRef context) override;

protected:
    WebGLObject(GLuint name, WebGLClass scriptClass);

private:
    GLuint m_name;
    NativeContext* m_nativeContext;
    WebGLClass m_scriptClass;
    BatchObject* m_batchObject = nullptr;
};

}  // namespace tavix
