/*
 * Implements the codec in both directions. codingJSON turns a value into JSON, then line-broken
 * Base64, then scrambledText's numeric frame, then gzip. decodingJSON runs the reverse: gunzip,
 * strip the frame, subtract each position's key unit, Base64-decode and parse. getArray supplies
 * the key to both directions, and getArrayFromStr doubles as the UTF-8 check on the way back.
 * Failures give none or an empty Value; only JSON failures are logged.
 */
#include "platform_sdk/core/DecodeGzipBase64.h"

#include "oskit/foundation/Base64.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/ValueJson.h"
#include "platform_sdk/core/qznLFCGzipUtillity.h"

#include <string>

namespace {

// The scramble table shared with the platform server.
constexpr std::u16string_view kKeyTable = u"q7MxeR2b中Kw9fZs4nHc0国yT8jEu3iPa6vL5oGd1kWhB平zNgCrVtSm台YpFlDXAUJI";
// The table must hold exactly 64 code units, because positions are taken mod 64 and getArray
// copies 64 entries.
static_assert(kKeyTable.size() == 64);

void logJsonFailure(const std::string& reason) {
    oskit::nsLog("JSON序列化失败----%s", reason.c_str());
}

// Empty text is well-formed but yields no units, so it is accepted separately.
bool isUtf8(std::string_view text) {
    return !DecodeGzipBase64::getArrayFromStr(text).empty() || text.empty();
}

}  // namespace

const std::array<char16_t, 64>& DecodeGzipBase64::getArray() {
    // Built once, on the first call, by copying the table unit by unit.
    static const std::array<char16_t, 64> table = [] {
        std::array<char16_t, 64> units{};
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i] = kKeyTable[i];
        }
        return units;
    }();
    return table;
}

std::vector<char16_t> DecodeGzipBase64::getArrayFromStr(std::string_view text) {
    std::vector<char16_t> units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Sequence length comes from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4. A stray continuation byte or 0xF8 and above gives 0 and rejects the text,
        // as does a sequence running past the end.
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            return {};
        }
        // Keeps the lead byte's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
        // for 4.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return {};
            }
            code = code << 6 | (next & 0x3F);
        }
        static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past U+10FFFF and surrogate code points. For example, C0
        // 80 decodes to 0, which is below the 0x80 minimum for two bytes.
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return {};
        }
        // Code points above the BMP become a surrogate pair. For example, U+1F600 minus 0x10000 is
        // 0xF600, giving D83D then DE00.
        if (code >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return units;
}

std::optional<std::string> DecodeGzipBase64::codingJSON(const oskit::Value& object) {
    std::string reason;
    std::optional<std::string> json = oskit::jsonFromValue(object, {}, &reason);
    if (!json) {
        logJsonFailure(reason);
        return std::nullopt;
    }
    // Base64 in 64-character CR LF lines is scrambled into the framed decimal text, and the gzip
    // result is returned as is.
    return qznLFCGzipUtillity::gzipData(scrambledText(oskit::base64Encode(*json, oskit::Base64Lines::Length64CrLf)));
}

std::string DecodeGzipBase64::scrambledText(std::string_view base64) {
    const auto& key = getArray();
    // Each number is at most five digits (a byte plus a 16-bit unit) followed by one '_', hence
    // six per byte plus the two frame letters.
    std::string text = "x";
    text.reserve(base64.size() * 6 + 2);
    for (std::size_t i = 0; i < base64.size(); ++i) {
        // Example: 'A' (65) at position i gives 65 plus key entry i mod 64, so position 64 reuses
        // entry 0.
        const std::int32_t number = static_cast<unsigned char>(base64[i]) + static_cast<std::int32_t>(key[i % 64]);
        if (i > 0) {
            text += '_';
        }
        text += std::to_string(number);
    }
    text += 'y';
    return text;
}

oskit::Value DecodeGzipBase64::decodingJSON(std::string_view data) {
    std::optional<std::string> inflated = qznLFCGzipUtillity::uncompressZippedData(data);
    // The framed text is ASCII; text that is not even UTF-8 is no reply.
    if (!inflated || inflated->size() < 2 || !isUtf8(*inflated)) {
        return {};
    }
    // The first and last bytes are taken as the frame and dropped. A two-byte text leaves one
    // empty part.
    const std::string_view numbers = std::string_view(*inflated).substr(1, inflated->size() - 2);
    const auto& key = getArray();
    std::string base64;
    base64.reserve(numbers.size() / 3 + 1);
    std::size_t position = 0;
    // Splits on '_' and counts parts by position, so each part loses the same key entry that
    // scrambledText added at that position.
    for (std::size_t start = 0;; ++position) {
        const std::size_t end = numbers.find('_', start);
        const std::string_view part = numbers.substr(start, end == std::string_view::npos ? numbers.npos : end - start);
        // Subtracting the key unit and keeping 16 bits recovers the character. For example, 65
        // plus k, minus k, is 65, which is 'A'.
        const std::uint32_t unit =
            static_cast<std::uint32_t>(oskit::intValueOfText(part) - static_cast<std::int32_t>(key[position % 64])) &
            0xFFFF;
        // Any unit outside ASCII cannot be Base64; the decode would refuse it.
        if (unit >= 0x80) {
            return {};
        }
        base64 += static_cast<char>(unit);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Line ends are skipped, so the CR LF lines that codingJSON writes decode.
    std::optional<std::string> json = oskit::base64Decode(base64, oskit::Base64Decoding::SkipLineEnds);
    if (!json || !isUtf8(*json)) {
        return {};
    }
    std::string reason;
    std::optional<oskit::Value> value = oskit::valueFromJson(*json, {}, &reason);
    if (!value) {
        logJsonFailure(reason);
        return {};
    }
    return std::move(*value);
}

// Parses the inflated bytes directly as JSON, with no frame or key.
oskit::Value DecodeGzipBase64::qzn_decodingJSON(std::string_view data) {
    std::optional<std::string> inflated = qznLFCGzipUtillity::uncompressZippedData(data);
    if (!inflated) {
        return {};
    }
    std::string reason;
    std::optional<oskit::Value> value = oskit::valueFromJson(*inflated, {}, &reason);
    if (!value) {
        logJsonFailure(reason);
        return {};
    }
    return std::move(*value);
}
