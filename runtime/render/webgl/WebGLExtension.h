#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ObjectRef.h"

namespace tavix {

class WebGLContext;

// One extension object handed to script by getExtension: a fresh one per call, holding the
// context it was made for. The four offered extensions differ only by their table row.
class WebGLExtension final : public CoreObject {
public:
    // Ids of the offered extensions; kNotOffered stands for every other name.
    static constexpr int kStandardDerivatives = 10;
    static constexpr int kTextureFloat = 12;
    static constexpr int kCompressedTextureETC1 = 20;
    static constexpr int kCompressedTexturePVRTC = 21;
    static constexpr int kNotOffered = 29;

    // Null for an id outside the four.
    static WebGLExtension* create(WebGLContext* context, int id);
    ~WebGLExtension() override;

    void createJSObject(JSContextRef context) override;
    int extensionId() const { return m_id; }
    const char* extensionName() const;

private:
    WebGLExtension(WebGLContext* context, int id);

    ObjectRef<WebGLContext> m_context;
    int m_id;
};

}  // namespace tavix
