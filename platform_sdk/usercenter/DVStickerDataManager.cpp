/*
 * Holds one process-wide set of 37 emoji texts, each stored as backslash-u escapes. The
 * constructor builds the records right away by pairing each stored text with the string emojiImage
 * decodes from it. escapeAt reads one four-digit escape, and emojiImage walks a text with it,
 * joining a high and a low surrogate into one code point.
 */
#include "platform_sdk/usercenter/DVStickerDataManager.h"

#include <cstdint>
#include <optional>

#include "oskit/text/TextLayout.h"

namespace {

// Keyboard order follows this array.
constexpr const char* kStored[] = {
    "\\uD83D\\uDE20", "\\uD83D\\uDE29", "\\uD83D\\uDE32", "\\uD83D\\uDE1E", "\\uD83D\\uDE35", "\\uD83D\\uDE30",
    "\\uD83D\\uDE0B", "\\uD83D\\uDE1D", "\\uD83D\\uDE1C", "\\uD83D\\uDE24", "\\uD83D\\uDE0D", "\\uD83D\\uDE12",
    "\\uD83D\\uDE18", "\\uD83D\\uDE1A", "\\uD83D\\uDE37", "\\uD83D\\uDE33", "\\uD83D\\uDE03", "\\uD83D\\uDE05",
    "\\uD83D\\uDE22", "\\uD83D\\uDE04", "\\uD83D\\uDE0A", "\\uD83D\\uDE01", "\\uD83D\\uDE06", "\\uD83D\\uDE2D",
    "\\uD83D\\uDE28", "\\uD83D\\uDE23", "\\uD83D\\uDE21", "\\uD83D\\uDE0C", "\\uD83D\\uDE16", "\\uD83D\\uDE25",
    "\\uD83D\\uDE13", "\\uD83D\\uDE0F", "\\uD83D\\uDE2A", "\\uD83D\\uDE31", "\\uD83D\\uDE14", "\\uD83D\\uDE2B",
    "\\uD83D\\uDE09",
};

// The UTF-16 unit of a backslash-u escape at `at`, if there is one.
std::optional<std::uint32_t> escapeAt(const std::string& text, std::size_t at) {
    // An escape needs six characters: a backslash, a "u" and four hex digits.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    std::uint32_t unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        // Each digit shifts in four bits, so "1A2B" builds 0x1A2B.
        unit <<= 4;
        if (c >= '0' && c <= '9') {
            unit |= static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            unit |= static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            unit |= static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            // A non-hex digit means no escape here; the caller then copies the backslash as an
            // ordinary byte.
            return std::nullopt;
        }
    }
    return unit;
}

}  // namespace

DVStickerDataManager& DVStickerDataManager::sharedInstance() {
    static DVStickerDataManager shared;
    return shared;
}

DVStickerDataManager::DVStickerDataManager() {
    initEmojis();
}

const std::vector<std::string>& DVStickerDataManager::dataSource() {
    // Filled on first use; the constructor reaches it through initEmojis.
    if (m_dataSource.empty()) {
        m_dataSource.assign(std::begin(kStored), std::end(kStored));
    }
    return m_dataSource;
}

void DVStickerDataManager::initEmojis() {
    m_allEmojis.clear();
    for (const std::string& stored : dataSource()) {
        m_allEmojis.push_back({stored, emojiImage(stored)});
    }
}

std::string DVStickerDataManager::emojiImage(const std::string& text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::optional<std::uint32_t> unit = escapeAt(text, at);
        if (!unit) {
            // Bytes outside escapes, UTF-8 included, pass through unchanged.
            out += text[at++];
            continue;
        }
        at += 6;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            const std::optional<std::uint32_t> low = escapeAt(text, at);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                at += 6;
                out += oskit::text::utf8FromCodePoint(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
            } else {
                // When the high surrogate has no low partner, the escape after it is not consumed
                // and is decoded on its own in the next pass.
                out += oskit::text::utf8FromCodePoint(kReplacement);
            }
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            out += oskit::text::utf8FromCodePoint(kReplacement);
        } else {
            out += oskit::text::utf8FromCodePoint(*unit);
        }
    }
    return out;
}
