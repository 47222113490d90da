#pragma once

#include <ostream>

#include "oskit/foundation/ValueJson.h"

namespace oskit {

// How GoogleTest shows a Value in a failure: its JSON, else its "%@" text.
inline void PrintTo(const Value& value, std::ostream* out) {
    std::optional<std::string> json = jsonFromValue(value);
    *out << (json ? *json : value.description());
}

}  // namespace oskit
