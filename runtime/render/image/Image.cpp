/*
 * The script Image object. Construction registers it with ImageSystem under a fresh id. A load by
 * data URL or by path does its checks on a worker and hands the result through a LoadRequest to a
 * completion on the main thread. That completion fills the image and calls onload or onerror. Each
 * load holds a script reference from its start until notifyLoaded, so the image outlives the
 * worker step. dispose clears pixels and metadata and leaves ImageSystem at most once. The GL
 * format getters map the stored format id through the image format table.
 */
#include "runtime/render/image/Image.h"

#include <atomic>
#include <memory>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/Base64.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/render/image/ImageFormat.h"
#include "runtime/render/image/ImageSystem.h"
#include "runtime/services/cache/CacheText.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"

namespace tavix {

namespace {

// fetch_add returns the old value, so ids start at 1: the first image gets 0 + 1.
std::atomic<uint32_t> g_lastImageId{0};

// What a load's worker step found. The worker touches only this; the completion moves it into the
// image on the main thread, so script never reads an image while a worker writes it. The image is
// kept alive by the script reference its load took; the request may end on either thread.
struct LoadRequest {
    Image* image = nullptr;
    std::string source;
    bool found = false;
    ImageInfo info;
    ByteBuffer bytes;
};

void logLoadFailure() {
    logMessage(LogError, "%s%s", "Could not load image ", lastDecodeFailure().c_str());
}

// --- script class

JSValueRef jsLoadByBase64(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    if (auto* image = privateObject<Image>(thisObject)) {
        image->loadByBase64(jsValueToStdString(scriptArg(context, argc, argv, 0)));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsLoadByPath(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                        const JSValueRef argv[], JSValueRef*) {
    if (auto* image = privateObject<Image>(thisObject)) {
        image->loadByPath(jsValueToStdString(scriptArg(context, argc, argv, 0)));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsDispose(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[],
                     JSValueRef*) {
    if (auto* image = privateObject<Image>(thisObject)) {
        image->dispose();
    }
    return JSValueMakeUndefined(context);
}

// One getter per property through this template; a wrapper with no Image behind it reads as
// undefined.
template <JSValueRef (*Read)(JSContextRef, const Image&)>
JSValueRef getValue(JSContextRef context, JSObjectRef object, JSStringRef, JSValueRef*) {
    const auto* image = privateObject<Image>(object);
    return image ? Read(context, *image) : JSValueMakeUndefined(context);
}

JSValueRef readWidth(JSContextRef context, const Image& image) {
    return makeJsNumber(context, image.width());
}
JSValueRef readHeight(JSContextRef context, const Image& image) {
    return makeJsNumber(context, image.height());
}
JSValueRef readIsCompressed(JSContextRef context, const Image& image) {
    return makeJsBool(context, image.isCompressed());
}
JSValueRef readImageId(JSContextRef context, const Image& image) {
    return makeJsNumber(context, image.imageId());
}

// Both tables end with a null entry, as JavaScriptCore's static tables require.
constexpr JSStaticFunction kFunctions[] = {
    {"loadByBase64", jsLoadByBase64, kJSPropertyAttributeNone},
    {"loadByPath", jsLoadByPath, kJSPropertyAttributeNone},
    {"dispose", jsDispose, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

constexpr JSStaticValue kValues[] = {
    {"width", getValue<readWidth>, nullptr, kJSPropertyAttributeNone},
    {"height", getValue<readHeight>, nullptr, kJSPropertyAttributeNone},
    {"isCompressed", getValue<readIsCompressed>, nullptr, kJSPropertyAttributeNone},
    {"imageId", getValue<readImageId>, nullptr, kJSPropertyAttributeNone},
    {nullptr, nullptr, nullptr, 0},
};

JSObjectRef constructImage(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    auto* image = new Image();
    JSObjectRef wrapper = JSObjectMake(context, Image::scriptClass(), image);
    bindWrapper(context, image, wrapper);
    // The release follows bindWrapper, so the image is tied to its wrapper before the construction
    // reference is dropped.
    image->release();
    return wrapper;
}

}  // namespace

Image::Image() : m_imageId(g_lastImageId.fetch_add(1) + 1) {
    ImageSystem::add(this);
    // Set only when the lookup returns this very image, so dispose removes only an entry that is
    // its own.
    m_registered = ImageSystem::find(m_imageId) == this;
}

Image::~Image() {
    // -1 marks an image with no texture.
    if (m_texture != -1) {
        GLState::deleteTexture(static_cast<GLuint>(m_texture));
    }
    dispose();
}

void Image::dispose() {
    m_data.clear();
    m_width = 0;
    m_height = 0;
    m_components = 0;
    m_isCompressed = false;
    m_formatId = 0;
    m_path.clear();
    m_hasPath = false;
    // A second dispose (the destructor's after the script's) has nothing to take out.
    if (m_registered) {
        ImageSystem::remove(this);
        m_registered = false;
    }
}

bool Image::setInfo(const uint8_t* bytes, size_t count, int width, int height, int components) {
    // An image takes pixels once. If data is already stored, or there are more than four
    // components, nothing changes and false is returned. A null bytes pointer records only size
    // and format, as a file load does.
    if (components > 4 || !m_data.isEmpty()) {
        return false;
    }
    if (bytes) {
        m_data.copy(bytes, count);
    }
    m_width = width;
    m_height = height;
    m_components = components;
    m_formatId = formatIdFromComponents(components);
    return true;
}

bool Image::loadInfoFromMemory(const uint8_t* bytes, size_t count) {
    ImageInfo info;
    if (!readImageInfoMemory(bytes, count, info)) {
        logLoadFailure();
        return false;
    }
    setInfo(bytes, count, info.width, info.height, info.components);
    m_source = SourceMemory;
    return !m_data.isEmpty();
}

bool Image::loadInfoFromFile(const std::string& path) {
    ImageInfo info;
    if (!readImageInfoFile(path, info)) {
        logLoadFailure();
        return false;
    }
    applyInfo(info, path);
    return true;
}

void Image::applyInfo(const ImageInfo& info, std::string path) {
    setInfo(nullptr, 0, info.width, info.height, info.components);
    m_path = std::move(path);
    m_hasPath = true;
    m_source = SourceFile;
}

void Image::loadByBase64(const std::string& text) {
    // An HTTP URL is ignored: no request is made, no callback fires, and m_loaded keeps its value.
    if (isHttpUrl(text)) {
        return;
    }
    m_loaded = false;
    // notifyLoaded releases this reference in the completion. An early return in the worker leaves
    // found false, so the completion reports onerror.
    retainScriptRef();
    auto request = std::make_shared<LoadRequest>();
    request->image = this;
    request->source = text;
    AsyncTaskSystem::post(
        [request] {
            const std::string payload = dataUrlPayload(request->source);
            if (payload.empty()) {
                return;
            }
            const std::string bytes = base64Decode(payload.data(), payload.size());
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            request->found = readImageInfoMemory(data, bytes.size(), request->info) &&
                             imageMemoryDecodes(data, bytes.size(), request->info);
            if (request->found) {
                // The decoded string is local to this step, so the bytes are copied into the
                // request to reach the main thread.
                request->bytes.copy(data, bytes.size());
            } else {
                logLoadFailure();
            }
        },
        nullptr,
        [request](void*) {
            Image* image = request->image;
            if (request->found) {
                image->setInfo(request->bytes.data(), request->bytes.size(), request->info.width,
                               request->info.height, request->info.components);
                image->m_source = SourceMemory;
            }
            // Success is judged by whether the image holds data after this step, not by found
            // alone.
            image->notifyLoaded(!image->m_data.isEmpty());
        });
}

void Image::loadByPath(const std::string& path) {
    if (isHttpUrl(path)) {
        return;
    }
    m_loaded = false;
    retainScriptRef();
    auto request = std::make_shared<LoadRequest>();
    request->image = this;
    request->source = path;
    AsyncTaskSystem::post(
        [request] {
            // A path outside the game files, or one that does not exist, leaves found false and is
            // logged only at debug level.
            if (!GameFileAccess::confine(request->source) || !FileSystem::shared().exists(request->source)) {
                logMessage(LogDebug, "------>>>>>>>>> %s", request->source.c_str());
                return;
            }
            // Only the header and a decode check run here, and no pixels are kept; the image
            // records the path and size instead.
            request->found = readImageInfoFile(request->source, request->info) &&
                             imageFileDecodes(request->source, request->info);
            if (!request->found) {
                logLoadFailure();
            }
        },
        nullptr,
        [request](void*) {
            Image* image = request->image;
            if (request->found) {
                image->applyInfo(request->info, request->source);
            }
            // m_hasPath is set by applyInfo on a found file.
            image->notifyLoaded(image->m_hasPath);
        });
}

// m_loaded only rises on success; a failed load leaves it false, as set when the load began.
void Image::notifyLoaded(bool success) {
    if (success) {
        m_loaded = true;
    }
    CoreObject::callMethod(this, VariantUndefined, success ? "onload" : "onerror", 0, nullptr);
    // The release comes after the callback, so the image is still alive while onload or onerror
    // runs.
    releaseScriptRef();
}

GLenum Image::glFormat() const {
    const ImageFormat* format = findImageFormat(m_formatId);
    // GL_INVALID_VALUE is returned when the format id has no table entry; the two getters below do
    // the same.
    return format ? format->format : GL_INVALID_VALUE;
}

GLenum Image::glInternalFormat() const {
    const ImageFormat* format = findImageFormat(m_formatId);
    return format ? format->internalFormat : GL_INVALID_VALUE;
}

GLenum Image::glType() const {
    const ImageFormat* format = findImageFormat(m_formatId);
    return format ? format->type : GL_INVALID_VALUE;
}

JSClassRef Image::scriptClass() {
    // Built once, on first use, and shared by every wrapper.
    static JSClassRef jsClass = makeScriptClass("Image", kValues, kFunctions);
    return jsClass;
}

void Image::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "Image", constructImage);
}

void installImageClass() {
    setScriptClassPublisher("Image", Image::publish);
}

}  // namespace tavix
