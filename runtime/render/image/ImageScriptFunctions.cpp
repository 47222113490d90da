#include "runtime/render/image/ImageScriptFunctions.h"

#include <cstdint>

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/dom/HTMLCanvasElement.h"
#include "runtime/render/image/ImageEncoder.h"

namespace tavix {

namespace {

constexpr const char* kPngDataUrlStart = "data:image/png;base64,";

// The pixels are the script's bytes: only a size whose RGBA rows all lie inside them is encoded.
// The sizes convert first: that can run script, which can shrink the buffer under the pixels.
JSValueRef toDataUrl(const TavixNativeCall& call) {
    const int32_t width = call.int32(1);
    const int32_t height = call.int32(2);
    TypedArrayArg pixels(call.arg(0));
    const uint64_t needed = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) * 4u : 0;
    if (needed == 0 || needed > pixels.byteLength()) {
        return call.textResult(kPngDataUrlStart);
    }
    return call.textResult(
        encodePngDataUrl(static_cast<const uint8_t*>(pixels.data()), width, height, false, width, height));
}

JSValueRef saveToFile(const TavixNativeCall& call) {
    saveDataUrlToFile(call.text(0), call.text(1));
    return call.undefinedResult();
}

}  // namespace

void installImageScriptFunctions() {
    TavixNativeObject::install("toDataUrl", tavixNativeCallback<toDataUrl>);
    TavixNativeObject::install("saveToFile", tavixNativeCallback<saveToFile>);
    HTMLCanvasElement::setBlankImageEncoder(encodeBlankPngDataUrl);
}

}  // namespace tavix
