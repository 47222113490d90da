#pragma once

#include <string>

#include "oskit/foundation/Value.h"

// Setters of a request dictionary that decide what a missing value becomes: the empty text, the
// null object, the number 0, or no entry at all. A present value is stored as it is by all four.
namespace HTTPFields {

inline void setObjectForField(oskit::Value& dictionary, const oskit::Value& object, std::string key) {
    dictionary.set(std::move(key), object.isAbsent() ? oskit::Value("") : object);
}
inline void setObjectForFKField(oskit::Value& dictionary, const oskit::Value& object, std::string key) {
    dictionary.set(std::move(key), object.isAbsent() ? oskit::Value::null() : object);
}
inline void setObjectForTMField(oskit::Value& dictionary, const oskit::Value& object, std::string key) {
    dictionary.set(std::move(key), object.isAbsent() ? oskit::Value(0) : object);
}
inline void setObjectForOPField(oskit::Value& dictionary, const oskit::Value& object, std::string key) {
    dictionary.set(std::move(key), object);
}

}  // namespace HTTPFields
