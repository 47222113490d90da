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

// ICU's alias table holds the IANA names, so the name is looked up as given.
ConverterPtr openConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // Stop at the first byte sequence that does not decode instead of substituting U+FFFD.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return converter;
}

}  // namespace

std::optional<std::string> convertToUtf8(const char* bytes, size_t length, const char* charsetName) {
    if (!bytes || !charsetName || !*charsetName || length > INT32_MAX) {
        return std::nullopt;
    }
    ConverterPtr converter = openConverter(charsetName);
    if (!converter) {
        return std::nullopt;
    }
    if (length == 0) {
        return std::string();
    }

    // Measure first: some charsets map one byte sequence to several UTF-16 units.
    UErrorCode status = U_ZERO_ERROR;
    int32_t unitCount =
        ucnv_toUChars(converter.get(), nullptr, 0, bytes, static_cast<int32_t>(length), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    std::u16string units(static_cast<size_t>(unitCount), u'\0');
    ucnv_reset(converter.get());
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(units.data()), unitCount, bytes,
                  static_cast<int32_t>(length), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        return std::nullopt;
    }

    int32_t byteCount = 0;
    status = U_ZERO_ERROR;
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
