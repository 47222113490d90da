#include "shell/qy_sdk/GameServiceLog.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "oskit/foundation/Log.h"

using oskit::Value;

namespace {

constexpr int kMaxMaskDepth = 32;

bool namesToken(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("token") != std::string::npos;
}

Value masked(const Value& value, int depth) {
    if (depth > kMaxMaskDepth) {
        return Value("<...>");
    }
    if (value.isDictionary()) {
        oskit::ValueDictionary copy;
        for (const auto& [key, member] : value.dictionary()) {
            copy.set(key,
                     namesToken(key) && !member.isAbsent() ? Value("<masked>") : masked(member, depth + 1));
        }
        return Value(std::move(copy));
    }
    if (value.isArray()) {
        oskit::ValueArray copy;
        for (const Value& item : value.array()) {
            copy.push_back(masked(item, depth + 1));
        }
        return Value(std::move(copy));
    }
    return value;
}

}  // namespace

void gameServiceLog(const void* object, const std::string& message, std::source_location where) {
    std::string_view file = where.file_name();
    if (const auto slash = file.rfind('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    oskit::nsLog("<%p %.*s:%s(%u)> \n\n%s\n\n", object, static_cast<int>(file.size()), file.data(),
                 where.function_name(), static_cast<unsigned>(where.line()), message.c_str());
}

Value maskedForLog(const Value& value) {
    return masked(value, 0);
}
