#include "runtime/core/NativeContext.h"

namespace tavix {

namespace {

NativeContext* g_current = nullptr;

}  // namespace

NativeContext::~NativeContext() {
    if (g_current == this) {
        g_current = nullptr;
    }
}

NativeContext* NativeContext::current() {
    return g_current;
}

void NativeContext::setCurrent(NativeContext* context) {
    g_current = context;
}

void NativeContext::addJSConsoleLog(const std::string&) {}

void NativeContext::boardLog(int, const std::string&) {}

void NativeContext::callNative(const std::string&, const std::string&) {}

CoreObject* NativeContext::textInputObject() {
    return nullptr;
}

CoreObject* NativeContext::domParserObject() {
    return nullptr;
}

}  // namespace tavix
