#pragma once

#include "runtime/core/Variant.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>

namespace tavix {

// Base of every native object script can see. Reference counted: `refCount` counts native owners
// plus one for an attached wrapper; `scriptRefCount` counts strong script references, which protect
// the wrapper from the garbage collector while it exists. The object deletes itself at refCount 0.
class CoreObject {
public:
    CoreObject() = default;
    virtual ~CoreObject();
    CoreObject(const CoreObject&) = delete;
    CoreObject& operator=(const CoreObject&) = delete;

    // Makes the script wrapper (script classes call makeWrapper with their class). The base has none.
    virtual void createJSObject(JSContextRef context);
    // The collector took the wrapper (told outside the collector, while the wrapper's reference
    // still holds the object); then, once every object collected with it heard so,
    // afterWrappersCollected. The object may have a new wrapper by then.
    virtual void wrapperCollected() {}
    virtual void afterWrappersCollected() {}

    void retain() { ++m_refCount; }
    void release();
    void retainScriptRef();
    void releaseScriptRef();

    JSObjectRef wrapper() const { return m_wrapper; }
    JSGlobalContextRef context() const { return m_context; }
    int32_t refCount() const { return m_refCount; }
    int32_t scriptRefCount() const { return m_scriptRefCount; }
    uint32_t wrapGeneration() const { return m_wrapGeneration; }

    // Calls the wrapper's method `name` with the wrapper as `this`; undefined when there is no
    // wrapper or no such function. The result is converted to `resultKind`.
    static Variant callMethod(CoreObject* object, int resultKind, const char* name, int argc,
                              const Variant* args);
    // The same with the name taken from ScriptKeys by index.
    static Variant callMethodByKey(CoreObject* object, int resultKind, int keyIndex, int argc,
                                   const Variant* args);

    // Bookkeeping of the wrapper registry and the holders; nothing else calls these.
    void setWrapper(JSObjectRef wrapper, JSGlobalContextRef context) {
        m_wrapper = wrapper;
        m_context = context;
    }
    void setWrapGeneration(uint32_t generation) { m_wrapGeneration = generation; }
    bool inKeepAlive() const { return m_inKeepAlive; }
    void setInKeepAlive(bool value) { m_inKeepAlive = value; }

protected:
    // Holders start with one script reference of their own (they protect their value themselves).
    void setScriptRefCount(int32_t count) { m_scriptRefCount = count; }

private:
    static Variant callWrapperMethod(CoreObject* object, int resultKind, JSStringRef name, int argc,
                                     const Variant* args);

    JSObjectRef m_wrapper = nullptr;
    JSGlobalContextRef m_context = nullptr;
    int32_t m_refCount = 1;
    int32_t m_scriptRefCount = 0;
    uint32_t m_wrapGeneration = 0;
    bool m_inKeepAlive = false;
};

}  // namespace tavix
