/*
 * Forwards each Network event for one request to the matching method of the script's callback
 * object, turning native strings, byte ranges and numbers into Variant arguments. Every handler
 * first checks the held reference, so a listener built with a null callback takes all events and
 * calls nothing. The two success handlers and the error handler name their method through a
 * ScriptKeys key; the others pass the method name as text.
 */
#include "runtime/services/requests/ScriptRequestListener.h"

#include "runtime/core/ScriptCallHelpers.h"
#include "runtime/core/ScriptKeys.h"

namespace tavix {

void ScriptRequestListener::onSuccess(const std::string& url, const std::string& filePath) {
    if (!m_callback) {
        return;
    }
    Variant args[] = {Variant::fromStdString(url), Variant::fromStdString(filePath)};
    CoreObject::callMethodByKey(m_callback.get(), 0, ScriptKeys::OnSuccess, 2, args);
}

// The byte form picks the body's script type from `binary`: either an ArrayBuffer of `length`
// bytes or a string of `length` characters.
void ScriptRequestListener::onSuccess(const std::string& url, const std::uint8_t* bytes, size_t length,
                                      bool binary) {
    if (!m_callback) {
        return;
    }
    // Network's bytes live only during this call, so the script gets its own copy.
    Variant body;
    if (binary) {
        body = Variant::fromBuffer(VariantArrayBuffer, const_cast<std::uint8_t*>(bytes),
                                   static_cast<uint32_t>(length));
    } else {
        // A null pointer becomes the empty string with length 0, so fromString never gets a null
        // source. Otherwise `length` bounds the text rather than a terminating NUL.
        body = Variant::fromString(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? length : 0);
    }
    Variant args[] = {Variant::fromStdString(url), std::move(body)};
    CoreObject::callMethodByKey(m_callback.get(), 0, ScriptKeys::OnSuccess, 2, args);
}

void ScriptRequestListener::onError(const std::string& json) {
    if (m_callback) {
        Variant args[] = {Variant::fromStdString(json)};
        CoreObject::callMethodByKey(m_callback.get(), 0, ScriptKeys::OnError, 1, args);
    }
}

void ScriptRequestListener::onTimeout(const std::string& json) {
    if (m_callback) {
        Variant args[] = {Variant::fromStdString(json)};
        CoreObject::callMethod(m_callback.get(), 0, "onTimeout", 1, args);
    }
}

void ScriptRequestListener::onHeader(const std::string& headersJson, std::int32_t status) {
    if (m_callback) {
        Variant args[] = {Variant::fromStdString(headersJson), Variant::fromNumber(status)};
        CoreObject::callMethod(m_callback.get(), 0, "onHeader", 2, args);
    }
}

void ScriptRequestListener::onProgress(std::int64_t loaded, std::int64_t total) {
    if (m_callback) {
        callMethodWithNumbers(m_callback.get(), "onProgress", loaded, total);
    }
}

void ScriptRequestListener::onAbort() {
    if (m_callback) {
        CoreObject::callMethod(m_callback.get(), 0, "onAbort", 0, nullptr);
    }
}

}  // namespace tavix
