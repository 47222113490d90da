/*
 * Maps the user's first preferred language to a table folder in the toolkit bundle and looks a key
 * up in that folder's Localizable.json. At each failing step it falls back to returning the key
 * itself. The table is read and parsed again on every call, since nothing is cached.
 */
#include "runtime/core/Localization.h"

#include "oskit/app/DeviceFacts.h"
#include "runtime/core/PlatformFiles.h"

#include <rapidjson/document.h>

#include <utility>

namespace tavix {

namespace {

// Tested in order; the first contained code wins.
constexpr std::pair<const char*, const char*> kLprojNames[] = {
    {"zh-Hans", "zh_CN"}, {"en", "English"}, {"fr", "French"},  {"zh-Hant", "zh_TW"},
    {"ja", "Japanese"},   {"es", "Spanish"}, {"it", "Italian"}, {"de", "German"},
};

}  // namespace

std::string lprojNameForLanguage(const std::string& language) {
    for (const auto& [code, name] : kLprojNames) {
        // The code may appear anywhere in the tag, and the table's order decides ties: "de-DE"
        // gives "German", and the first entry found wins.
        if (language.find(code) != std::string::npos) {
            return name;
        }
    }
    // An unlisted tag such as "ko-KR" is used as is, so the folder looked for is "ko-KR.lproj".
    return language;
}

std::string localizedString(const std::string& key) {
    std::string bundle = getResourcePath() + "/UIKit.bundle";
    const auto& languages = oskit::DeviceFacts::current().preferredLanguages;
    if (!isDirectory(bundle) || languages.empty()) {
        return key;
    }
    std::string lproj = bundle + "/" + lprojNameForLanguage(languages.front()) + ".lproj";
    if (!isDirectory(lproj)) {
        return key;
    }
    ByteBuffer bytes = readFile(lproj + "/Localizable.json");
    if (bytes.isEmpty()) {
        return key;
    }
    rapidjson::Document table;
    // The length is passed, so the file's bytes need no terminating NUL.
    table.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (table.HasParseError() || !table.IsObject()) {
        return key;
    }
    auto entry = table.FindMember(key.c_str());
    if (entry == table.MemberEnd() || !entry->value.IsString()) {
        return key;
    }
    // The translation is copied by its length, so a NUL inside it is kept.
    return std::string(entry->value.GetString(), entry->value.GetStringLength());
}

}  // namespace tavix
