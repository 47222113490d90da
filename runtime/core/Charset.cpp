#include "runtime/core/Charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>

namespace tavix {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's alias table holds the IANA names, so the name is looked up as given. By default the
// converter stops at the first byte sequence that does not decode instead of substituting U+FFFD.
ConverterPtr openConverter(const char* name, bool substitute = false) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    if (substitute) {
        // U+FFFD for what does not decode, as a script's text decoder gives.
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return converter;
}

// The bytes as UTF-16 through `converter`; no result when they do not decode (or are too many).
std::optional<std::u16string> toUnits(UConverter* converter, const char* bytes, size_t length) {
    if (length == 0) {
        return std::u16string();
    }
    // Measure first: some charsets map one byte sequence to several UTF-16 units.
    UErrorCode status = U_ZERO_ERROR;
    int32_t unitCount = ucnv_toUChars(converter, nullptr, 0, bytes, static_cast<int32_t>(length), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    std::u16string units(static_cast<size_t>(unitCount), u'\0');
    ucnv_reset(converter);
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter, reinterpret_cast<UChar*>(units.data()), unitCount, bytes, static_cast<int32_t>(length),
                  &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        return std::nullopt;
    }
    return units;
}

}  // namespace

std::optional<std::u16string> decodeToUtf16(const char* bytes, size_t length, const char* charsetName, bool fatal) {
    if (!bytes || !charsetName || !*charsetName || length > INT32_MAX) {
        return std::nullopt;
    }
    ConverterPtr converter = openConverter(charsetName, !fatal);
    if (!converter) {
        return std::nullopt;
    }
    return toUnits(converter.get(), bytes, length);
}

std::optional<std::string> convertToUtf8(const char* bytes, size_t length, const char* charsetName) {
    if (!bytes || !charsetName || !*charsetName || length > INT32_MAX) {
        return std::nullopt;
    }
    ConverterPtr converter = openConverter(charsetName);
    if (!converter) {
        return std::nullopt;
    }
    std::optional<std::u16string> decoded = toUnits(converter.get(), bytes, length);
    if (!decoded) {
        return std::nullopt;
    }
    if (decoded->empty()) {
        return std::string();
    }
    const std::u16string& units = *decoded;
    const int32_t unitCount = static_cast<int32_t>(units.size());
    int32_t byteCount = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &byteCount, reinterpret_cast<const UChar*>(units.data()), unitCount, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(byteCount), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(text.data(), byteCount, nullptr, reinterpret_cast<const UChar*>(units.data()), unitCount,
                &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        return std::nullopt;
    }
    return text;
}

}  // namespace tavix
