#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"

#include <string>

namespace tavix {

// The native context of one running game, as far as the script engine needs it. The host builds
// the full context on this base; the hooks here do nothing by default.
class NativeContext {
public:
    NativeContext() = default;
    virtual ~NativeContext();
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    // The process-wide current context (null when none).
    static NativeContext* current();
    static void setCurrent(NativeContext* context);

    bool debugMode() const { return m_debugMode; }
    void setDebugMode(bool value) { m_debugMode = value; }
    // 0 web game, 1 mini game, 2 local page.
    int runMode() const { return m_runMode; }
    void setRunMode(int mode) { m_runMode = mode; }
    bool nativeRender() const { return m_nativeRender; }
    void setNativeRender(bool value) { m_nativeRender = value; }

    // The holder of the script object `tavix_native`; every native call into it goes through here.
    ScriptRef<CoreObject>& tavixNative() { return m_tavixNative; }

    // A script console entry (JSON text) for the on-screen console view.
    virtual void addJSConsoleLog(const std::string& json);
    // A line for the FPS board's log (type 2: errors).
    virtual void boardLog(int type, const std::string& text);
    // A message to the host through the external-interface bridge.
    virtual void callNative(const std::string& name, const std::string& value);
    // Objects the engine publishes on `tavix_native`; null while the context has none.
    virtual CoreObject* textInputObject();
    virtual CoreObject* domParserObject();

private:
    bool m_debugMode = false;
    int m_runMode = 0;
    bool m_nativeRender = false;
    ScriptRef<CoreObject> m_tavixNative;
};

}  // namespace tavix
