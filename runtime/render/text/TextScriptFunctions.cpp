#include "runtime/render/text/TextScriptFunctions.h"

#include "runtime/core/JsonText.h"
#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/render/text/CanvasFont.h"
#include "runtime/render/text/CustomFont.h"
#include "runtime/services/files/FileRoots.h"

namespace tavix {

namespace {

// A font file from the mounted packages, registered; {"name", "path"} with the font's name and the
// extracted file ("" for both when it is no package path, cannot be extracted or holds no font).
JSValueRef gameLoadFont(const TavixNativeCall& call) {
    const std::string path = extractPackagedFile(call.text(0));
    const std::string name = path.empty() ? std::string() : loadFontFile(path);
    rapidjson::Document result(rapidjson::kObjectType);
    auto& allocator = result.GetAllocator();
    result.AddMember("name", rapidjson::Value(name.c_str(), allocator), allocator);
    result.AddMember("path", rapidjson::Value(path.c_str(), allocator), allocator);
    return call.textResult(jsonToString(result));
}

// A web font's file (one the download cache or the game's files hold), registered: the font's
// name, or "" when the file is none the file system knows or holds no font. Canvases then ask
// for the file by its path.
JSValueRef webLoadFont(const TavixNativeCall& call) {
    return call.textResult(loadFontFile(call.text(0)));
}

// (font name or font file, text, size, bold, italic): the font's line height.
JSValueRef getTextHeight(const TavixNativeCall& call) {
    CanvasFont font;
    font.setFontPath(call.text(0));
    return call.numberResult(font.getTextHeight(call.boolean(3), call.boolean(4), call.number(2)));
}

}  // namespace

void installTextScriptFunctions() {
    TavixNativeObject::install("gameLoadFont", tavixNativeCallback<gameLoadFont>);
    TavixNativeObject::install("getTextHeight", tavixNativeCallback<getTextHeight>);
    TavixNativeObject::install("webLoadFont", tavixNativeCallback<webLoadFont>);
}

}  // namespace tavix
