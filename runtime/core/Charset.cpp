#include "runtime/core/Charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace tavix {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Where ICU's tables for a charset differ from what a browser's text decoder gives.
struct DecoderQuirks {
    // The character a lone 0x80 stands for, where ICU has none (0: none).
    UChar byte80 = 0;
    // ICU's Shift_JIS table swaps the controls 0x1A, 0x1C and 0x7F.
    bool swapsControls = false;
    // ICU's EUC-KR (Windows 949) gives U+0080 and private-use characters for bytes a browser
    // does not decode.
    bool privateUseIsError = false;
};

DecoderQuirks quirksOf(UConverter* converter) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string_view name = ucnv_getName(converter, &status);
    DecoderQuirks quirks;
    if (name == "gb18030") {
        quirks.byte80 = 0x20AC;
    } else if (name == "ibm-943_P15A-2003") {
        quirks.byte80 = 0x80;
        quirks.swapsControls = true;
    } else if (name == "windows-949-2000") {
        quirks.privateUseIsError = true;
    }
    return quirks;
}

struct DecodeContext {
    DecoderQuirks quirks;
    bool fatal = false;
};

// What does not decode becomes U+FFFD (ICU's own substitution gives U+001A in some charsets), or
// stops the conversion when fatal; a lone 0x80 becomes the charset's character for it.
void onUndecodable(const void* context, UConverterToUnicodeArgs* args, const char* bytes, int32_t length,
                   UConverterCallbackReason reason, UErrorCode* status) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) {
        return;
    }
    const auto* decode = static_cast<const DecodeContext*>(context);
    UChar replacement = 0xFFFD;
    if (length == 1 && static_cast<unsigned char>(bytes[0]) == 0x80 && decode->quirks.byte80) {
        replacement = decode->quirks.byte80;
    } else if (decode->fatal) {
        return;
    }
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Mends what ICU's tables give differently; false when that makes a fatal decode fail.
bool applyQuirks(const DecodeContext& decode, std::u16string& units) {
    for (char16_t& unit : units) {
        if (decode.quirks.swapsControls) {
            unit = unit == 0x1A ? 0x7F : unit == 0x1C ? 0x1A : unit == 0x7F ? 0x1C : unit;
        } else if (decode.quirks.privateUseIsError && (unit == 0x80 || (unit >= 0xE000 && unit <= 0xF8FF))) {
            if (decode.fatal) {
                return false;
            }
            unit = 0xFFFD;
        }
    }
    return true;
}

// ICU's alias table holds the IANA names, so the name is looked up as given. By default the
// converter stops at the first byte sequence that does not decode instead of substituting U+FFFD.
// With `decode`, what does not decode goes to onUndecodable.
ConverterPtr openConverter(const char* name, DecodeContext* decode = nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    if (decode) {
        decode->quirks = quirksOf(converter.get());
        ucnv_setToUCallBack(converter.get(), onUndecodable, decode, nullptr, nullptr, &status);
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

std::optional<std::u16string> decodeToUtf16(const char* bytes, size_t length, const char* charsetName, bool fatal,
                                            size_t* pending) {
    if (!bytes || !charsetName || !*charsetName || length > INT32_MAX) {
        return std::nullopt;
    }
    DecodeContext decode;
    decode.fatal = fatal;
    ConverterPtr converter = openConverter(charsetName, &decode);
    if (!converter) {
        return std::nullopt;
    }
    if (!pending) {
        std::optional<std::u16string> units = toUnits(converter.get(), bytes, length);
        if (!units || !applyQuirks(decode, *units)) {
            return std::nullopt;
        }
        return units;
    }
    // Not flushed: a sequence cut off at the end stays in the converter instead of becoming
    // U+FFFD, and its length tells the caller which bytes to keep for the next chunk.
    std::u16string units;
    std::u16string block(4096, u'\0');
    const char* source = bytes;
    const char* const end = bytes + length;
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UChar* target = reinterpret_cast<UChar*>(block.data());
        ucnv_toUnicode(converter.get(), &target, target + block.size(), &source, end, nullptr, false, &status);
        units.append(block.data(), static_cast<size_t>(target - reinterpret_cast<UChar*>(block.data())));
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            continue;
        }
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        break;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t held = ucnv_toUCountPending(converter.get(), &status);
    if (U_FAILURE(status) || held < 0 || static_cast<size_t>(held) > length) {
        return std::nullopt;
    }
    if (!applyQuirks(decode, units)) {
        return std::nullopt;
    }
    *pending = static_cast<size_t>(held);
    return units;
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
