#include "runtime/render/webgl/UniformLocationObjects.h"

#include <unordered_map>

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptValue.h"

namespace tavix {

namespace {

// Live location objects by handle. The engine calls finalizers on the thread that runs script,
// which is the only one that reads this.
std::unordered_map<const void*, uint32_t>& liveLocations() {
    static std::unordered_map<const void*, uint32_t> locations;
    return locations;
}

void finalizeLocation(JSObjectRef object) {
    liveLocations().erase(object);
}

JSClassRef locationClass() {
    static JSClassRef made = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        // Script sees "[object WebGLUniformLocation]", as browsers name it.
        definition.className = "WebGLUniformLocation";
        definition.finalize = finalizeLocation;
        return JSClassCreate(&definition);
    }();
    return made;
}

}  // namespace

JSValueRef makeUniformLocationObject(JSContextRef context, uint32_t code) {
    if (code == 0) {
        return JSValueMakeNull(context);
    }
    JSObjectRef object = JSObjectMake(context, locationClass(), nullptr);
    if (!object) {
        return JSValueMakeNull(context);
    }
    liveLocations()[object] = code;
    setNamedProperty(context, object, "id", makeJsNumber(context, static_cast<double>(code) - 1));
    return object;
}

bool uniformLocationCode(JSValueRef value, uint32_t& code) {
    // A handle equal to a live location's is that location: no other value has its bits.
    const auto& locations = liveLocations();
    const auto found = locations.find(value);
    if (found == locations.end()) {
        return false;
    }
    code = found->second;
    return true;
}

size_t liveUniformLocationObjects() {
    return liveLocations().size();
}

}  // namespace tavix
