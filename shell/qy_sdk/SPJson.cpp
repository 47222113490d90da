/*
 * Parses flat key:value text into dataMap and reads typed values back out of it. endoreString must
 * run first; the getters then look a key up and return the caller's default when it is absent.
 */
#include "shell/qy_sdk/SPJson.h"

#include "oskit/foundation/Log.h"
#include "oskit/foundation/Value.h"

void SPJson::endoreString(std::string_view text) {
    std::string flat;
    flat.reserve(text.size());
    for (char c : text) {
        if (c != '{' && c != '}' && c != '\\' && c != '"') {
            flat += c;
        }
    }
    std::size_t start = 0;
    // Example: {"a":"1","b":"x:y",} flattens to a:1,b:x:y, which splits into "a:1", "b:x:y" and a
    // final empty part. dataMap gets a→1 and b→x, and the empty part is skipped; the <= is what
    // lets that last part be read at all.
    while (start <= flat.size()) {
        std::size_t end = flat.find(',', start);
        if (end == std::string::npos) {
            end = flat.size();
        }
        const std::string_view part(flat.data() + start, end - start);
        const std::size_t colon = part.find(':');
        if (!part.empty() && colon != std::string_view::npos) {
            // Only the piece between the first and the second ":" is the value.
            const std::string_view rest = part.substr(colon + 1);
            dataMap[std::string(part.substr(0, colon))] = std::string(rest.substr(0, rest.find(':')));
        }
        start = end + 1;
    }
    for (const auto& [key, value] : dataMap) {
        oskit::nsLogDebug("key =%s val = %s", key.c_str(), value.c_str());
    }
}

std::int32_t SPJson::getIntByKey(const std::string& key, std::int32_t def) const {
    auto found = dataMap.find(key);
    return found == dataMap.end() ? def : oskit::intValueOfText(found->second);
}

std::string SPJson::getStringByKey(const std::string& key, const std::string& def) const {
    auto found = dataMap.find(key);
    return found == dataMap.end() ? def : found->second;
}

bool SPJson::getBooleanByKey(const std::string& key, bool def) const {
    auto found = dataMap.find(key);
    return found == dataMap.end() ? def : found->second == "true";
}
