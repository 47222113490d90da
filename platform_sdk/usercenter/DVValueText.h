#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// A field of a server reply shown as text: a string as it is, a number as the platform prints it,
// anything else (missing, null, a list) empty.
inline std::string dvValueText(const oskit::Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}
