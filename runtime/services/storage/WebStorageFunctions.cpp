#include "runtime/services/storage/WebStorageFunctions.h"

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/Utf.h"
#include "runtime/services/storage/WebStorage.h"

#include <algorithm>
#include <string_view>

namespace tavix {

namespace {

// Keys and values pass whole, NUL characters included, so they cross as UTF-16 by length.
std::string textArg(const TavixNativeCall& call, size_t index) {
    const std::u16string text = call.text16(index);
    return utf16ToUtf8(text.data(), static_cast<long>(text.size()));
}

// The UTF-8 decoder stops at a NUL, so each NUL-free run is converted on its own.
std::u16string utf16KeepingNuls(std::string_view text) {
    std::u16string result;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t nul = std::min(text.find('\0', start), text.size());
        result += utf8ToUtf16(text.data() + start, static_cast<long>(nul - start));
        if (nul == text.size()) {
            break;
        }
        result += u'\0';
        start = nul + 1;
    }
    return result;
}

JSValueRef itemResult(const TavixNativeCall& call, const std::string& value, bool missing) {
    return missing ? call.nullResult() : call.textResult(std::u16string_view(utf16KeepingNuls(value)));
}

JSValueRef localStorageGetItemKeyList(const TavixNativeCall& call) {
    return call.textResult(std::u16string_view(utf16KeepingNuls(WebStorage::localGetItemKeyList())));
}

// false when the quota refused the item (the adapter throws the browser's QuotaExceededError).
JSValueRef localStorageSetItem(const TavixNativeCall& call) {
    return WebStorage::localSetItem(textArg(call, 0), textArg(call, 1)) ? call.undefinedResult()
                                                                        : call.boolResult(false);
}

JSValueRef localStorageGetItem(const TavixNativeCall& call) {
    bool missing = true;
    const std::string value = WebStorage::localGetItem(textArg(call, 0), missing);
    return itemResult(call, value, missing);
}

JSValueRef localStorageRemoveItem(const TavixNativeCall& call) {
    WebStorage::localRemoveItem(textArg(call, 0));
    return call.undefinedResult();
}

JSValueRef localStorageClear(const TavixNativeCall& call) {
    WebStorage::localClear();
    return call.undefinedResult();
}

JSValueRef sessionStorageSetItem(const TavixNativeCall& call) {
    WebStorage::sessionSetItem(textArg(call, 0), textArg(call, 1));
    return call.undefinedResult();
}

JSValueRef sessionStorageGetItem(const TavixNativeCall& call) {
    bool missing = true;
    const std::string value = WebStorage::sessionGetItem(textArg(call, 0), missing);
    return itemResult(call, value, missing);
}

JSValueRef sessionStorageRemoveItem(const TavixNativeCall& call) {
    WebStorage::sessionRemoveItem(textArg(call, 0));
    return call.undefinedResult();
}

JSValueRef sessionStorageClear(const TavixNativeCall& call) {
    WebStorage::sessionClear();
    return call.undefinedResult();
}

}  // namespace

void installWebStorageFunctions() {
    TavixNativeObject::install("localStorageGetItemKeyList", tavixNativeCallback<localStorageGetItemKeyList>);
    TavixNativeObject::install("localStorageSetItem", tavixNativeCallback<localStorageSetItem>);
    TavixNativeObject::install("localStorageGetItem", tavixNativeCallback<localStorageGetItem>);
    TavixNativeObject::install("localStorageRemoveItem", tavixNativeCallback<localStorageRemoveItem>);
    TavixNativeObject::install("localStorageClear", tavixNativeCallback<localStorageClear>);
    TavixNativeObject::install("sessionStorageSetItem", tavixNativeCallback<sessionStorageSetItem>);
    TavixNativeObject::install("sessionStorageGetItem", tavixNativeCallback<sessionStorageGetItem>);
    TavixNativeObject::install("sessionStorageRemoveItem", tavixNativeCallback<sessionStorageRemoveItem>);
    TavixNativeObject::install("sessionStorageClear", tavixNativeCallback<sessionStorageClear>);
}

}  // namespace tavix
