#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

class GLBatch;

// A numbered stand-in that script holds for a WebGL object made later by a batched create
// command. It keeps its GLBatch alive and leaves the GLBatch's table when it goes.
class BatchObject final : public CoreObject {
public:
    enum Kind {
        Buffer = 0,
        Framebuffer = 1,
        Program = 2,
        Renderbuffer = 3,
        Shader = 4,
        Texture = 5,
        None = 6
    };

    explicit BatchObject(GLBatch* owner);
    ~BatchObject() override;

    void createJSObject(JSContextRef context) override;

    int kind() const { return m_kind; }
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    WebGLObject* object() const { return m_object.get(); }
    GLBatch* owner() const { return m_owner.get(); }
    // Takes over the creation reference of `object`.
    void adopt(int kind, WebGLObject* object);

private:
    void forgetObject();

    int m_kind = None;
    ObjectRef<WebGLObject> m_object;
    ObjectRef<GLBatch> m_owner;
    int m_id = -1;
};

}  // namespace tavix
