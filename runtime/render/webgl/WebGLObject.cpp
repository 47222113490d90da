/*
 * Builds the common WebGL object record, which remembers the native context current at its making,
 * and gives it a script wrapper of its class.
 */
#include "runtime/render/webgl/WebGLObject.h"

#include "runtime/core/NativeContext.h"
#include "runtime/core/WrapperRegistry.h"

namespace tavix {

WebGLObject::WebGLObject(GLuint name, WebGLClass scriptClass)
    : m_name(name), m_nativeContext(NativeContext::current()), m_scriptClass(scriptClass) {}

void WebGLObject::createJSObject(JSContextRef context) {
    makeWrapper(context, webglScriptClass(m_scriptClass), this);
}

}  // namespace tavix
