#include "runtime/core/TavixNativeText.h"

#include "runtime/core/Base64.h"
#include "runtime/core/Utf.h"

namespace tavix::TavixNative {

namespace {

std::string encodeLatin1(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t unit : utf8ToUtf16(text.data(), static_cast<long>(text.size()))) {
        if (unit > 0xff) {
            return std::string();
        }
        bytes.push_back(static_cast<char>(unit));
    }
    return base64Encode(bytes.data(), bytes.size());
}

std::string decodeLatin1(const std::string& text) {
    std::string bytes = base64Decode(text.data(), text.size());
    std::string result;
    result.reserve(bytes.size() * 2);
    char encoded[8];
    for (unsigned char byte : bytes) {
        int length = encodeUtf8(byte, encoded);
        result.append(encoded, static_cast<size_t>(length));
    }
    return result;
}

}  // namespace

std::string btoa_atob(const std::string& text, bool encode) {
    return encode ? encodeLatin1(text) : decodeLatin1(text);
}

}  // namespace tavix::TavixNative
