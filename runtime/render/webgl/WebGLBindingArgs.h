#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/core/Variant.h"
#include "runtime/core/VariantConvert.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/Image.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/render/webgl/UniformLocationObjects.h"
#include "runtime/render/webgl/WebGLArgs.h"

namespace tavix::webglbinding {

// Conversion of one script argument by the native parameter type it feeds. Each converter holds
// what it made for the length of the call (array copies, Variants).
template <class T, class Enable = void>
struct ArgConverter;

template <>
struct ArgConverter<uint32_t> {
    uint32_t value;
    explicit ArgConverter(ScriptValue v) : value(jsValueToUint32(v)) {}
    uint32_t get() const { return value; }
};

template <>
struct ArgConverter<int32_t> {
    int32_t value;
    explicit ArgConverter(ScriptValue v) : value(jsValueToInt32(v)) {}
    int32_t get() const { return value; }
};

// Floats keep NaN and the infinities (undefined is NaN), as browsers pass them on; the 2D context
// ignores calls with them.
template <>
struct ArgConverter<float> {
    float value;
    explicit ArgConverter(ScriptValue v) : value(static_cast<float>(jsValueToNumber(v))) {}
    float get() const { return value; }
};

// Doubles for what scripts read back exactly (a 2D context's transform).
template <>
struct ArgConverter<double> {
    double value;
    explicit ArgConverter(ScriptValue v) : value(jsValueToNumber(v)) {}
    double get() const { return value; }
};

template <>
struct ArgConverter<bool> {
    bool value;
    explicit ArgConverter(ScriptValue v) : value(jsValueToBool(v)) {}
    bool get() const { return value; }
};

// Offsets: truncated toward zero, NaN as 0, saturating at the 64-bit range.
template <>
struct ArgConverter<int64_t> {
    int64_t value = 0;
    explicit ArgConverter(ScriptValue v) {
        const double d = std::trunc(jsValueToNumber(v));
        if (std::isnan(d)) {
            value = 0;
        } else if (d >= 9.2233720368547758e18) {
            value = INT64_MAX;
        } else if (d <= -9.2233720368547758e18) {
            value = INT64_MIN;
        } else {
            value = static_cast<int64_t>(d);
        }
    }
    int64_t get() const { return value; }
};

template <>
struct ArgConverter<UniformLocation> {
    UniformLocation value;
    // A location object's code is read natively; anything else converts as a number.
    explicit ArgConverter(ScriptValue v) {
        uint32_t code = 0;
        if (v.isEmpty() || !uniformLocationCode(v.value, code)) {
            code = jsValueToUint32(v);
        }
        value = UniformLocation::fromCode(code);
    }
    UniformLocation get() const { return value; }
};

// Text: an absent argument reads as the text "undefined", as script would convert it.
template <>
struct ArgConverter<const std::string&> {
    std::string value;
    explicit ArgConverter(ScriptValue v) {
        if (v.isEmpty()) {
            v.value = JSValueMakeUndefined(v.context);
        }
        value = jsValueToStdString(v);
    }
    const std::string& get() const { return value; }
};

// The two below may hold views of the script's bytes. They are taken when the call reads them,
// after every argument has been converted: converting a later argument can run script, and that
// script can shrink a resizable buffer under a view taken before it.
template <>
struct ArgConverter<const Variant&> {
    ScriptValue source;
    mutable std::optional<Variant> value;
    explicit ArgConverter(ScriptValue v) : source(v) {}
    const Variant& get() const {
        if (!value) {
            value.emplace(jsValueToVariant(source));
        }
        return *value;
    }
};

template <>
struct ArgConverter<ByteView> {
    ScriptValue source;
    explicit ArgConverter(ScriptValue v) : source(v) {}
    ByteView get() const {
        const JSTypedArrayType type = typedArrayType(source);
        if (type == kJSTypedArrayTypeNone) {
            return ByteView{};
        }
        const TypedArrayData data = getTypedArrayData(source, type);
        return ByteView{data.bytes, data.bytes ? data.byteLength : 0, type};
    }
};

template <>
struct ArgConverter<FloatArray> {
    std::unique_ptr<Float32ArrayArg> array;
    explicit ArgConverter(ScriptValue v) : array(std::make_unique<Float32ArrayArg>(v)) {}
    FloatArray get() const { return FloatArray{array->data(), array->data() ? array->count() : 0}; }
};

template <>
struct ArgConverter<IntArray> {
    std::unique_ptr<Int32ArrayArg> array;
    explicit ArgConverter(ScriptValue v) : array(std::make_unique<Int32ArrayArg>(v)) {}
    IntArray get() const { return IntArray{array->data(), array->data() ? array->count() : 0}; }
};

// Native objects behind wrapped script objects; anything else is null.
template <class T>
struct ArgConverter<T*, std::enable_if_t<std::is_base_of_v<CoreObject, T>>> {
    T* value = nullptr;
    explicit ArgConverter(ScriptValue v) {
        if (JSObjectRef object = v.object()) {
            value = dynamic_cast<T*>(wrappedObject(object));
        }
    }
    T* get() const { return value; }
};

// A canvas source given as its element (the scripts pass that) or as its rendering context; null
// for anything else and for a canvas without a context.
template <>
struct ArgConverter<CanvasContext*> {
    CanvasContext* value = nullptr;
    explicit ArgConverter(ScriptValue v) {
        if (JSObjectRef object = v.object()) {
            CoreObject* native = wrappedObject(object);
            if (auto* element = dynamic_cast<HTMLCanvasElement*>(native)) {
                value = element->renderingContext();
            } else {
                value = dynamic_cast<CanvasContext*>(native);
            }
        }
    }
    CanvasContext* get() const { return value; }
};

// An image given as its script object or as its native id.
template <>
struct ArgConverter<Image*> {
    Image* value = nullptr;
    explicit ArgConverter(ScriptValue v) {
        if (JSObjectRef object = v.object()) {
            value = dynamic_cast<Image*>(wrappedObject(object));
        } else if (JSValueIsNumber(v.context, v.value)) {
            value = ImageSystem::find(jsValueToUint32(v));
        }
    }
    Image* get() const { return value; }
};

// Results by native type.
inline JSValueRef toScript(JSContextRef context, bool value) {
    return makeJsBool(context, value);
}
inline JSValueRef toScript(JSContextRef context, int32_t value) {
    return makeJsNumber(context, value);
}
inline JSValueRef toScript(JSContextRef context, uint32_t value) {
    return makeJsNumber(context, value);
}
inline JSValueRef toScript(JSContextRef context, double value) {
    return makeJsNumber(context, value);
}
inline JSValueRef toScript(JSContextRef context, const std::string& value) {
    return makeJsStringValue(context, value.data(), static_cast<long>(value.size()));
}
inline JSValueRef toScript(JSContextRef context, const Variant& value) {
    return variantToJsValue(context, value);
}
// The {name, size, type} object of getActiveAttrib and getActiveUniform, set in that order.
inline JSValueRef toScript(JSContextRef context, const ActiveVariable& info) {
    JSObjectRef object = makePlainObject(context);
    const ScriptValue result{context, object};
    result.set(ScriptKeys::get(ScriptKeys::Name), makeJsStringValue(context, info.name.c_str()));
    result.set(ScriptKeys::get(ScriptKeys::Size), makeJsNumber(context, info.size));
    result.set(ScriptKeys::get(ScriptKeys::Type), makeJsNumber(context, info.type));
    return object;
}

template <class Method>
struct MethodTraits;

template <class C, class R, class... Args>
struct MethodTraits<R (C::*)(Args...)> {
    using Class = C;
    using Result = R;
    using Arguments = std::tuple<Args...>;
};

template <class C, class R, class... Args>
struct MethodTraits<R (C::*)(Args...) const> : MethodTraits<R (C::*)(Args...)> {};

// Calls `object->*Method` with the script arguments converted in order, from position `First`.
template <auto Method, size_t First = 0, class Object, size_t... I>
JSValueRef invoke(JSContextRef context, Object* object, size_t argc, const JSValueRef argv[],
                  std::index_sequence<I...>) {
    // Unused by methods without arguments.
    static_cast<void>(argc);
    static_cast<void>(argv);
    using Traits = MethodTraits<decltype(Method)>;
    using Arguments = typename Traits::Arguments;
    // Braced initialisation converts left to right, as the arguments stand.
    std::tuple<ArgConverter<std::tuple_element_t<I, Arguments>>...> args{
        ArgConverter<std::tuple_element_t<I, Arguments>>(scriptArg(context, argc, argv, First + I))...};
    if constexpr (std::is_void_v<typename Traits::Result>) {
        (object->*Method)(std::get<I>(args).get()...);
        return makeJsUndefined(context);
    } else {
        return toScript(context, (object->*Method)(std::get<I>(args).get()...));
    }
}

// The script function of a native method: the frame every method shares (no native object behind
// `this`: undefined, no argument read), the conversions and the result.
template <auto Method>
JSValueRef method(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                  const JSValueRef argv[], JSValueRef*) {
    using Traits = MethodTraits<decltype(Method)>;
    auto* object = privateObject<typename Traits::Class>(thisObject);
    if (!object) {
        return makeJsUndefined(context);
    }
    constexpr size_t count = std::tuple_size_v<typename Traits::Arguments>;
    return invoke<Method>(context, object, argc, argv, std::make_index_sequence<count>());
}

}  // namespace tavix::webglbinding
