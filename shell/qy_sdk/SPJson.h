#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// A reader of flat "key:value" text such as a one-level JSON object of plain values: braces,
// backslashes and double quotes are dropped, the rest is split at "," and each part at ":".
class SPJson {
public:
    // Fills dataMap (a later equal key replaces an earlier one; pieces after the second ":" are
    // ignored) and logs each entry as "key =%@ val = %@".
    void endoreString(std::string_view text);

    // The value's integer reading, or `def` when the key is absent.
    std::int32_t getIntByKey(const std::string& key, std::int32_t def) const;
    // The value, else `def`.
    std::string getStringByKey(const std::string& key, const std::string& def) const;
    // Whether the value is "true", or `def` when the key is absent.
    bool getBooleanByKey(const std::string& key, bool def) const;

    std::map<std::string, std::string> dataMap;
};
