/*
 * Builds a one-line log summary of a value. It shows at most eight dictionary members, containers
 * as their sizes, and scalars flattened and cut to 60 bytes, with secret keys masked as
 * LogDescription does.
 */
#include "platform_sdk/core/LogSummary.h"

#include <algorithm>

#include "platform_sdk/core/LogDescription.h"

namespace {

constexpr std::size_t kSummaryMembers = 8;
constexpr std::size_t kSummaryTextBytes = 60;

// A scalar's text on one line, cut at a character boundary.
std::string flatText(const oskit::Value& value) {
    // An absent value prints as "none".
    if (value.isAbsent()) {
        return "none";
    }
    std::string text = value.description();
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    if (text.size() > kSummaryTextBytes) {
        std::size_t end = kSummaryTextBytes;
        // Backs off over UTF-8 continuation bytes so the cut never splits a character. If a
        // three-byte character starts at byte 59, the text is cut to 59 bytes.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        text = text.substr(0, end) + "...";
    }
    return text;
}

std::string memberSummary(const oskit::Value& value) {
    if (value.isDictionary()) {
        // Nested containers show only their member counts, such as "{3}" or "[5]".
        return "{" + std::to_string(value.dictionary().size()) + "}";
    }
    if (value.isArray()) {
        return "[" + std::to_string(value.array().size()) + "]";
    }
    return flatText(value);
}

bool masked(const std::string& key, const std::vector<std::string>& extra) {
    return LogDescription::isSecretKey(key) || std::find(extra.begin(), extra.end(), key) != extra.end();
}

}  // namespace

std::string logSummary(const oskit::Value& value, const std::vector<std::string>& secretKeys) {
    // A top-level array is summarised by its count alone.
    if (value.isArray()) {
        return memberSummary(value);
    }
    if (!value.isDictionary()) {
        return flatText(value);
    }
    std::string text = "{";
    std::size_t count = 0;
    for (const auto& [key, item] : value.dictionary()) {
        // Once eight members are written, a ", ..." marker ends the list.
        if (count == kSummaryMembers) {
            text += ", ...";
            break;
        }
        // Keys pass through flatText too, so long or multi-line keys are flattened and cut.
        text += (count++ ? ", " : "") + flatText(oskit::Value(key)) + ": " +
                (masked(key, secretKeys) ? std::string(LogDescription::kMask) : memberSummary(item));
    }
    return text + "}";
}
