/*
 * Renders dictionaries and arrays as indented multi-line log text with secret keys masked.
 * describe recurses through member, which stops at a depth limit, and each container drops its
 * last comma. keyList turns a comma list into extra keys that describe also masks.
 */
#include "platform_sdk/core/LogDescription.h"

#include <algorithm>

#include "oskit/foundation/AsciiCase.h"

namespace {

// Nesting beyond this depth is written as "..." instead of recursing further.
constexpr int kMaxDepth = 64;

std::string describe(const oskit::Value& value, const std::vector<std::string>& extra, int depth);

// A key is masked when isSecretKey says so, or when it appears exactly (case-sensitive) in the
// caller's extra list.
bool masked(std::string_view key, const std::vector<std::string>& extra) {
    return LogDescription::isSecretKey(key) || std::find(extra.begin(), extra.end(), key) != extra.end();
}

std::string member(const oskit::Value& value, const std::vector<std::string>& extra, int depth) {
    // member receives its container's depth, so every member of a container described at depth 65
    // prints as "...".
    if (depth > kMaxDepth) {
        return "...";
    }
    return describe(value, extra, depth + 1);
}

// Each container's text loses its last comma, searched from its end (which is the separator after
// its last member, or a comma inside that member's text when the member adds none).
std::string withoutLastComma(std::string text) {
    const std::size_t comma = text.rfind(',');
    if (comma != std::string::npos) {
        text.erase(comma, 1);
    }
    return text;
}

std::string describe(const oskit::Value& value, const std::vector<std::string>& extra, int depth) {
    if (value.isDictionary()) {
        std::string text = "{\n";
        // A masked entry keeps its key, and its value is never described, so nothing nested under
        // it is printed.
        for (const auto& [key, item] : value.dictionary()) {
            text += "\t" + key + " : " + (masked(key, extra) ? LogDescription::kMask : member(item, extra, depth)) + ",\n";
        }
        return withoutLastComma(text + "}");
    }
    if (value.isArray()) {
        std::string text = "[\n";
        for (const oskit::Value& item : value.array()) {
            text += "\t" + member(item, extra, depth) + ",\n";
        }
        return withoutLastComma(text + "]");
    }
    // Scalars use the value's own description.
    return value.description();
}

}  // namespace

std::string LogDescription::descriptionWithLocale(const oskit::Value& value, const std::vector<std::string>& secretKeys) {
    return describe(value, secretKeys, 0);
}

bool LogDescription::isSecretKey(std::string_view key) {
    const std::string name = oskit::asciiLowered(key);
    // Substring match on the lowered key, so "userToken" and "new_pwd" both count as secret.
    for (const char* part : {"pwd", "password", "passwd", "token"}) {
        if (name.find(part) != std::string::npos) {
            return true;
        }
    }
    // These names must match whole, so "tk_id" or "session" are not masked by this line.
    return name == "tk" || name == "sid" || name == "sign" || name == "sessionid" || name == "session_id" ||
           name == "dv_sid";
}

std::vector<std::string> LogDescription::keyList(std::string_view commaSeparated) {
    std::vector<std::string> keys;
    // Empty entries are skipped: "b,,c," gives b and c, and an empty string gives no keys.
    while (!commaSeparated.empty()) {
        const std::size_t comma = commaSeparated.find(',');
        const std::string_view key = commaSeparated.substr(0, comma);
        if (!key.empty()) {
            keys.emplace_back(key);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        commaSeparated.remove_prefix(comma + 1);
    }
    return keys;
}
