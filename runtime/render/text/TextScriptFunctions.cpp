#include "runtime/render/text/TextScriptFunctions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

#include "runtime/core/JsonText.h"
#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/render/text/CanvasFont.h"
#include "runtime/render/text/CustomFont.h"
#include "runtime/render/text/WebFontFiles.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"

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

// Web fonts given as bytes are kept as files of this process's web font folder, one per content.
constexpr size_t kLargestFontBytes = 32u << 20;

bool fileHolds(const std::string& path, std::string_view content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::error_code error;
    if (std::filesystem::file_size(path, error) != content.size() || error) {
        return false;
    }
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return held == content;
}

// (bytes): a web font given as its bytes (an ArrayBuffer or typed array, or what a data: or blob:
// URL holds), kept as a file and registered: the file's path, which canvases then ask for, or ""
// when the bytes hold no font or are more than any font.
JSValueRef webLoadFontData(const TavixNativeCall& call) {
    TypedArrayArg bytes(call.arg(0));
    if (!bytes.hasData() || !bytes.data() || bytes.byteLength() > kLargestFontBytes) {
        return call.textResult(std::string());
    }
    const std::string_view content(static_cast<const char*>(bytes.data()), bytes.byteLength());
    const std::string folder = WebFontFiles::folderFor(FileSystem::shared().rootPath());
    if (folder.empty()) {
        return call.textResult(std::string());
    }
    char name[64];
    std::snprintf(name, sizeof(name), "%016zx-%zu.font", std::hash<std::string_view>{}(content), content.size());
    const std::string path = folder + name;
    if (!fileHolds(path, content)) {
        // Written whole under another name first: a reader never sees half a font.
        const std::string partial = path + ".part";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            if (!out) {
                return call.textResult(std::string());
            }
        }
        std::error_code error;
        std::filesystem::rename(partial, path, error);
        if (error) {
            std::filesystem::remove(partial, error);
            return call.textResult(std::string());
        }
    }
    if (loadFontFile(path).empty()) {
        std::error_code error;
        std::filesystem::remove(path, error);
        return call.textResult(std::string());
    }
    return call.textResult(path);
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
    TavixNativeObject::install("webLoadFontData", tavixNativeCallback<webLoadFontData>);
}

}  // namespace tavix
