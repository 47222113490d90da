#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/Value.h"

namespace oskit {

struct JsonReadOptions {
    // A top level that is neither an array nor an object (a bare number, text ...) is accepted.
    bool allowFragments = false;
    // Arrays and objects nested deeper than this make the text unreadable.
    int maxDepth = 256;
};

// Reads JSON text: objects become dictionaries in the text's key order (a repeated key keeps its
// first place and its last value), true and false booleans, integral numbers integers when they
// fit in 64 bits and doubles otherwise, null the null object. None, with a reason in `error`, for
// text that is not JSON.
std::optional<Value> valueFromJson(std::string_view text, const JsonReadOptions& options = {},
                                   std::string* error = nullptr);

struct JsonWriteOptions {
    bool allowFragments = false;
};

// Compact JSON of an array or dictionary (no blanks, no line ends). Strings are written as they
// are (non-ASCII characters and '/' unescaped); doubles without a fraction print as integers.
// None for a value JSON cannot hold (nothing, data, a non-finite number, text that is not UTF-8).
std::optional<std::string> jsonFromValue(const Value& value, const JsonWriteOptions& options = {},
                                         std::string* error = nullptr);

}  // namespace oskit
