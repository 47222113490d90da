/*
 * Turns a JSON object into request header lines of the form "Name: value" and appends them to the
 * request's headers.
 */
#include "runtime/services/network/RequestInfo.h"

#include <rapidjson/document.h>

#include "runtime/core/JsonText.h"

namespace tavix {

void RequestInfo::setHeadersFromJson(RequestInfo& info, std::string_view jsonText) {
    // Empty, unparsable or non-object text leaves the headers untouched.
    if (jsonText.empty()) {
        return;
    }
    rapidjson::Document document;
    if (!parseJsonText(document, jsonText) || !document.IsObject()) {
        return;
    }
    for (const auto& member : document.GetObject()) {
        std::string value;
        if (member.value.IsString()) {
            value.assign(member.value.GetString(), member.value.GetStringLength());
        } else if (member.value.IsNumber() || member.value.IsBool()) {
            // Numbers and booleans become their JSON text. Nulls, arrays and objects are skipped.
            value = jsonToString(member.value);
        } else {
            continue;
        }
        // Lines are appended, so any earlier headers stay and duplicate names are kept.
        info.headers.push_back(std::string(member.name.GetString(), member.name.GetStringLength()) + ": " +
                               value);
    }
}

}  // namespace tavix
