#pragma once

#include <string>

namespace tavix {

// The name of the table folder (without ".lproj") for a preferred-language tag: "en-GB" -> "English",
// "zh-Hans-CN" -> "zh_CN"; languages without a table name keep their tag.
std::string lprojNameForLanguage(const std::string& language);

// The key's translation for the user's first preferred language, from the toolkit bundle's
// "<lproj>.lproj/Localizable.json"; the key itself when the bundle, table or entry is missing.
std::string localizedString(const std::string& key);

}  // namespace tavix
