/*
 * Binds TextInput to the script engine. Each of the four script functions finds the native object
 * behind `this` and forwards its arguments to the matching virtual method. notify and wxnotify
 * call back into the script by method name, passing a code and either a text or a number. The
 * script class is made once and shared by every context. publish registers it with a constructor
 * that throws, so scripts cannot create instances of their own.
 */
#include "runtime/host/TextInput.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptCallHelpers.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/core/WrapperRegistry.h"

namespace tavix {

namespace {

JSValueRef jsShow(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                  const JSValueRef argv[], JSValueRef*) {
    // A `this` with no TextInput behind it does nothing, and the call returns undefined.
    if (auto* input = privateObject<TextInput>(thisObject)) {
        const int type = jsValueToInt32(scriptArg(context, argc, argv, 0));
        const int inputId = jsValueToInt32(scriptArg(context, argc, argv, 1));
        // An absent text converts as the engine converts undefined.
        const std::string text =
            argc > 2 ? jsValueToStdString(scriptArg(context, argc, argv, 2)) : "undefined";
        input->show(type, inputId, text);
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsHide(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[],
                  JSValueRef*) {
    if (auto* input = privateObject<TextInput>(thisObject)) {
        input->hide();
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsSetBound(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                      const JSValueRef argv[], JSValueRef*) {
    if (auto* input = privateObject<TextInput>(thisObject)) {
        input->setBound(jsValueToStdString(scriptArg(context, argc, argv, 0)));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsSetText(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                     const JSValueRef argv[], JSValueRef*) {
    if (auto* input = privateObject<TextInput>(thisObject)) {
        // The second argument is the 0xRRGGBB colour, converted to a 32-bit integer.
        input->setText(jsValueToStdString(scriptArg(context, argc, argv, 0)),
                       jsValueToInt32(scriptArg(context, argc, argv, 1)));
    }
    return JSValueMakeUndefined(context);
}

// The null entry ends the table, as JavaScriptCore static function lists require.
constexpr JSStaticFunction kTextInputFunctions[] = {
    {"show", jsShow, kJSPropertyAttributeNone},
    {"hide", jsHide, kJSPropertyAttributeNone},
    {"setBound", jsSetBound, kJSPropertyAttributeNone},
    {"setText", jsSetText, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

}  // namespace

void TextInput::createJSObject(JSContextRef context) {
    makeWrapper(context, scriptClass(), this);
}

void TextInput::call(const char* method, int code, const std::string* text, int number) {
    // The script may drop its last reference to this object during the call.
    ObjectRef<TextInput> keep(this);
    // A text pointer chooses the number-and-string call and ignores the number; without one, the
    // code and number go as two numbers.
    if (text) {
        callMethodWithNumberAndString(this, method, code, text->c_str());
    } else {
        callMethodWithNumbers(this, method, code, number);
    }
}

void TextInput::notify(int code, const std::string& text) {
    call("notify", code, &text, 0);
}

void TextInput::notifyNumber(int code, int number) {
    call("notify", code, nullptr, number);
}

void TextInput::wxnotify(int code, const std::string& text) {
    call("wxnotify", code, &text, 0);
}

void TextInput::wxnotifyNumber(int code, int number) {
    call("wxnotify", code, nullptr, number);
}

JSClassRef TextInput::scriptClass() {
    // The static makes the class on the first call and hands the same one back on every later
    // call.
    static JSClassRef jsClass = makeScriptClass("TextInput", nullptr, kTextInputFunctions);
    return jsClass;
}

void TextInput::publish(JSContextRef context, JSObjectRef target) {
    // The context's one instance is the only one: the constructor refuses to make another.
    registerClass(context, target, scriptClass(), "TextInput", throwNotConstructor);
}

void installTextInputClass() {
    setScriptClassPublisher("TextInput", TextInput::publish);
}

}  // namespace tavix
