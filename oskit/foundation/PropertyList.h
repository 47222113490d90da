#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/Value.h"

namespace oskit {

enum class PropertyListFormat { Xml, Binary };

// Property lists through libplist. Dates read as doubles (seconds since 1970) and keyed-archive
// references as dictionaries {"CF$UID": number}; the null object,
// nothing and text that is not UTF-8 cannot be written. Input larger than 64 MiB or nested deeper
// than 256 levels is refused.

// Reads an XML or binary property list (told apart by its first bytes). None, with a reason in
// `error`, when the bytes are neither.
std::optional<Value> propertyListFromBytes(std::string_view bytes, PropertyListFormat* format = nullptr,
                                           std::string* error = nullptr);
std::optional<Value> propertyListFromFile(const std::string& path, std::string* error = nullptr);
std::optional<std::string> propertyListBytes(const Value& value, PropertyListFormat format,
                                             std::string* error = nullptr);

}  // namespace oskit
