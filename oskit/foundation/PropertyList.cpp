/*
 * Puts the public reading and writing calls on top of the libplist bridge. Bytes go through parse
 * and then toValue, a file is read into bytes first, and a Value goes through fromValue and then
 * serialize. The temporary node tree is freed by its NodePtr when each call returns.
 */
#include "oskit/foundation/PropertyList.h"

#include "oskit/foundation/PlistNode.h"

#include <fstream>
#include <sstream>

namespace oskit {

std::optional<Value> propertyListFromBytes(std::string_view bytes, PropertyListFormat* format, std::string* error) {
    plist::NodePtr root = plist::parse(bytes, format, error);
    if (!root) {
        return std::nullopt;
    }
    return plist::toValue(static_cast<plist_t>(root.get()), error);
}

std::optional<Value> propertyListFromFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) {
            *error = "cannot open " + path;
        }
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    // The size check runs after each 64 KiB chunk, so an oversized file is refused once it passes
    // the cap rather than read in full. The gcount test keeps the last partial chunk.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (bytes.size() > plist::kMaxBytes) {
            if (error) {
                *error = "property list too large";
            }
            return std::nullopt;
        }
    }
    return propertyListFromBytes(bytes, nullptr, error);
}

std::optional<std::string> propertyListBytes(const Value& value, PropertyListFormat format, std::string* error) {
    plist::NodePtr root = plist::fromValue(value, error);
    if (!root) {
        return std::nullopt;
    }
    return plist::serialize(static_cast<plist_t>(root.get()), format, error);
}

}  // namespace oskit
