#pragma once

#include <rapidjson/document.h>

#include <string>

namespace tavix {

// Facts about the device for the script API's system info.
std::string deviceBrand();
// Stays "ios": games and the operator's server choose their code paths by this name.
std::string platformName();
std::string deviceModel();
// System name, one space, system version.
std::string systemDescription();
// Sets the member "idfv" to this installation's vendor identifier.
void addVendorId(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator);
// True when the resource "entitlements.json" says {"get-task-allow": true}.
bool isDevelopmentBuild();

}  // namespace tavix
