/*
 * Connects the script's native storage calls to WebStorage. Each callback turns its UTF-16
 * arguments into WTF-8 and calls the matching WebStorage function. Texts it returns are turned
 * back into UTF-16, and a missing item becomes null. installWebStorageFunctions registers every
 * callback under the name the script calls it by.
 */
#include "runtime/services/storage/WebStorageFunctions.h"

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/Utf.h"
#include "runtime/services/storage/WebStorage.h"

#include <string_view>

namespace tavix {

namespace {

// Keys and values pass whole, NULs and lone surrogates included: a game may keep any 16-bit
// string (a compressed save) and read back exactly what it stored.
std::string textArg(const TavixNativeCall& call, size_t index) {
    // WTF-8 keeps lone surrogates, which UTF-8 cannot hold, so a 16-bit string comes back exactly.
    return utf16ToWtf8(call.text16(index));
}

JSValueRef wtf8Result(const TavixNativeCall& call, std::string_view wtf8) {
    // The reverse of textArg, so a stored value reads back as the same 16-bit string.
    return call.textResult(std::u16string_view(wtf8ToUtf16(wtf8)));
}

JSValueRef itemResult(const TavixNativeCall& call, const std::string& value, bool missing) {
    // Null only for a missing item; an item stored as an empty string returns an empty string.
    return missing ? call.nullResult() : wtf8Result(call, value);
}

JSValueRef webStorageChangeCount(const TavixNativeCall& call) {
    // A double holds the count exactly up to 2^53 changes.
    return call.numberResult(static_cast<double>(WebStorage::changeCount()));
}

JSValueRef localStorageGetItemKeyList(const TavixNativeCall& call) {
    return wtf8Result(call, WebStorage::localGetItemKeyList());
}

// false when the quota refused the item (the adapter throws the browser's QuotaExceededError).
JSValueRef localStorageSetItem(const TavixNativeCall& call) {
    // Undefined when the item was stored; false tells the adapter that the quota refused it, and
    // nothing was stored.
    return WebStorage::localSetItem(textArg(call, 0), textArg(call, 1)) ? call.undefinedResult()
                                                                        : call.boolResult(false);
}

JSValueRef localStorageGetItem(const TavixNativeCall& call) {
    // Starts as missing, so a call that never sets it yields null.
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

// The adapter's sessionStorage walks its keys by this list (a JSON array).
JSValueRef sessionStorageGetItemKeyList(const TavixNativeCall& call) {
    return wtf8Result(call, WebStorage::sessionGetItemKeyList());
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
    // Each name here is the property the script finds on tavix_native; renaming one breaks the
    // adapter that calls it.
    TavixNativeObject::install("localStorageGetItemKeyList", tavixNativeCallback<localStorageGetItemKeyList>);
    TavixNativeObject::install("localStorageSetItem", tavixNativeCallback<localStorageSetItem>);
    TavixNativeObject::install("localStorageGetItem", tavixNativeCallback<localStorageGetItem>);
    TavixNativeObject::install("localStorageRemoveItem", tavixNativeCallback<localStorageRemoveItem>);
    TavixNativeObject::install("localStorageClear", tavixNativeCallback<localStorageClear>);
    TavixNativeObject::install("sessionStorageGetItemKeyList", tavixNativeCallback<sessionStorageGetItemKeyList>);
    TavixNativeObject::install("sessionStorageSetItem", tavixNativeCallback<sessionStorageSetItem>);
    TavixNativeObject::install("sessionStorageGetItem", tavixNativeCallback<sessionStorageGetItem>);
    TavixNativeObject::install("sessionStorageRemoveItem", tavixNativeCallback<sessionStorageRemoveItem>);
    TavixNativeObject::install("sessionStorageClear", tavixNativeCallback<sessionStorageClear>);
    // Lets a script tell whether its cached key lists are still current.
    TavixNativeObject::install("webStorageChangeCount", tavixNativeCallback<webStorageChangeCount>);
}

}  // namespace tavix
