#pragma once

#include <rapidjson/document.h>

#include <string>

namespace tavix {

// The compact JSON text of a value.
std::string jsonToString(const rapidjson::Value& value);

}  // namespace tavix
