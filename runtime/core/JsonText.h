#pragma once

#include <rapidjson/document.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

// The compact JSON text of a value.
std::string jsonToString(const rapidjson::Value& value);
// The compact JSON text of an object whose members are all texts, in the order given.
std::string jsonTextObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

}  // namespace tavix
