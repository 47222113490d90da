/*
 * Answers device questions from oskit's DeviceFacts, writes the vendor identifier into a JSON
 * object, and reads the bundled entitlements resource to tell a development build.
 */
#include "runtime/core/DeviceInfo.h"

#include "oskit/app/DeviceFacts.h"
#include "runtime/core/PlatformFiles.h"

namespace tavix {

std::string deviceBrand() {
    return oskit::DeviceFacts::current().brand;
}

std::string platformName() {
    return "ios";
}

std::string deviceModel() {
    return oskit::DeviceFacts::current().model;
}

std::string systemDescription() {
    const oskit::DeviceFacts& facts = oskit::DeviceFacts::current();
    return facts.systemName + " " + facts.systemVersion;
}

void addVendorId(rapidjson::Value& object, rapidjson::Document::AllocatorType& allocator) {
    // Members can only be set on an object; any other value is left as it is.
    if (!object.IsObject()) {
        return;
    }
    rapidjson::Value id(oskit::vendorIdentifier().c_str(), allocator);
    // An existing "idfv" is overwritten, so the object never holds the key twice.
    if (auto member = object.FindMember("idfv"); member != object.MemberEnd()) {
        member->value = id;
    } else {
        object.AddMember("idfv", id, allocator);
    }
}

bool isDevelopmentBuild() {
    ByteBuffer bytes = readResourceFile("entitlements.json");
    if (bytes.isEmpty()) {
        return false;
    }
    rapidjson::Document document;
    document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A missing or empty file, bad JSON or a non-object all count as not a development build.
    if (document.HasParseError() || !document.IsObject()) {
        return false;
    }
    auto member = document.FindMember("get-task-allow");
    return member != document.MemberEnd() && member->value.IsBool() && member->value.GetBool();
}

}  // namespace tavix
