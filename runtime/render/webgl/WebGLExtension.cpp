/*
 * Builds the extension objects handed to script. create makes one only for an id that has a row in
 * the registry's table, otherwise returning null. extensionName reads the WebGL name back from
 * that row. createJSObject wraps the object in a script class chosen by its id.
 */
#include "runtime/render/webgl/WebGLExtension.h"

#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLExtensionRegistry.h"
#include "runtime/render/webgl/WebGLScriptClasses.h"

namespace tavix {

WebGLExtension* WebGLExtension::create(WebGLContext* context, int id) {
    // The registry's static table is consulted, not whether the driver offers the extension.
    return WebGLExtensionRegistry::find(id) ? new WebGLExtension(context, id) : nullptr;
}

WebGLExtension::WebGLExtension(WebGLContext* context, int id) : m_context(context), m_id(id) {}

WebGLExtension::~WebGLExtension() = default;

const char* WebGLExtension::extensionName() const {
    const WebGLExtensionInfo* row = WebGLExtensionRegistry::find(m_id);
    return row ? row->webglName : nullptr;
}

void WebGLExtension::createJSObject(JSContextRef context) {
    WebGLClass scriptClass = WebGLClass::Extension;
    switch (m_id) {
        case kStandardDerivatives:
            scriptClass = WebGLClass::StandardDerivatives;
            break;
        case kTextureFloat:
            scriptClass = WebGLClass::TextureFloat;
            break;
        case kCompressedTextureETC1:
            scriptClass = WebGLClass::CompressedTextureETC1;
            break;
        case kCompressedTexturePVRTC:
            scriptClass = WebGLClass::CompressedTexturePVRTC;
            break;
        // Ids not listed above keep the generic Extension class.
        default:
            break;
    }
    makeWrapper(context, webglScriptClass(scriptClass), this);
}

}  // namespace tavix
