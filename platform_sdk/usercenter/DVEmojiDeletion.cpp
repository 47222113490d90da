/*
 * Finds the span the delete key removes before a caret given in UTF-16 units. codePoints decodes
 * the UTF-8 text into code points, each tagged with its UTF-16 start and width, so the caret can
 * be matched against them. rangeBefore walks emoji runs from the start and returns the one ending
 * exactly at the caret. Otherwise it falls back to the code point starting before the caret.
 */
#include "platform_sdk/usercenter/DVEmojiDeletion.h"

#include <vector>

namespace {

struct CodePoint {
    char32_t value;
    std::size_t start;  // UTF-16 units
    std::size_t units;
};

// The code points of well-formed UTF-8 (a broken sequence counts as one U+FFFD of one unit).
std::vector<CodePoint> codePoints(const std::string& text) {
    std::vector<CodePoint> points;
    std::size_t utf16 = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte sets the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4. Anything else gets 0 and is treated as broken.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // A sequence cut off by the end of the text is broken too.
        bool valid = length != 0 && at + length <= text.size();
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            value = 0xFFFD;
            // Only the lead byte is consumed, so decoding starts again at the next byte.
            length = 1;
        }
        // Example: U+1F44D takes 4 bytes and 2 UTF-16 units, while U+2600 takes 3 bytes and 1
        // unit.
        const std::size_t units = value > 0xFFFF ? 2 : 1;
        points.push_back({value, utf16, units});
        utf16 += units;
        at += length;
    }
    return points;
}

bool regionalIndicator(char32_t cp) {
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

bool skinTone(char32_t cp) {
    return cp >= 0x1F3FB && cp <= 0x1F3FF;
}

}  // namespace

bool DVEmojiDeletion::isEmoji(char32_t cp) {
    return (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x1F300 && cp <= 0x1F77F) || (cp >= 0x1F900 && cp <= 0x1F9FF);
}

oskit::ui::TextRange DVEmojiDeletion::rangeBefore(const std::string& text, std::size_t caret) {
    const std::vector<CodePoint> points = codePoints(text);
    // Runs are found from the start, each trying the longer forms first.
    std::size_t i = 0;
    while (i < points.size()) {
        std::size_t run = 0;
        const char32_t cp = points[i].value;
        const char32_t next = i + 1 < points.size() ? points[i + 1].value : 0;
        if (regionalIndicator(cp) && regionalIndicator(next)) {
            run = 2;
        } else if (isEmoji(cp) && (skinTone(next) || next == 0xFE0F)) {
            run = 2;
        } else if (isEmoji(cp)) {
            run = 1;
        }
        if (run == 0) {
            ++i;
            continue;
        }
        const CodePoint& last = points[i + run - 1];
        const std::size_t end = last.start + last.units;
        // Example: "a" + U+1F44D + U+1F3FD with the caret at 5. The units are a 0, thumb 1–2, tone
        // 3–4. The run at the thumb ends at 5, so the result is {1, 4}.
        if (end == caret) {
            return {points[i].start, end - points[i].start};
        }
        // A run starting at or past the caret means no later run can end there.
        if (points[i].start >= caret) {
            break;
        }
        i += run;
    }
    // No run ends at the caret: the code point before it, whole (a surrogate pair is never split).
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        if (it->start < caret) {
            // The span runs from the start of the nearest code point before the caret up to the
            // caret.
            return {it->start, caret - it->start};
        }
    }
    // Reached for an empty text or a caret at 0.
    return {0, 0};
}
