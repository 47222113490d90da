#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/Value.h"

namespace oskit {

// Keyed archives, the platform's object archive format: a binary property list with "$archiver"
// "NSKeyedArchiver", "$version" 100000, "$top" {"root": reference} and the "$objects" table.
// Strings, numbers and data are archived in place; arrays, dictionaries and the null object as
// objects of the classes NSArray, NSDictionary and NSNull.

// The archive of `root`; none for a value that cannot be archived (nothing, text that is not UTF-8).
std::optional<std::string> archivedData(const Value& root, std::string* error = nullptr);

// The root object of an archive. Reads the immutable and mutable forms of arrays, sets (as arrays),
// dictionaries, strings and data, numbers, the null object and dates (as seconds since 1970).
// None, with a reason, for bytes that are no archive, references out of the table, a chain of
// references deeper than 256 objects, or a class it does not know.
std::optional<Value> unarchivedValue(std::string_view bytes, std::string* error = nullptr);

}  // namespace oskit
