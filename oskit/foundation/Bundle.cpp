#include "oskit/foundation/Bundle.h"

#include "oskit/app/AppPaths.h"
#include "oskit/foundation/PropertyList.h"

#include <filesystem>

namespace oskit {

namespace {

// A relative name stays inside its folder: no absolute path and no ".." step.
bool staysInside(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') {
        return false;
    }
    for (const auto& step : std::filesystem::path(relative)) {
        if (step == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

Bundle::Bundle(std::string path) : m_path(std::move(path)) {}

Bundle Bundle::main() {
    return Bundle(AppPaths::resourceDirectory());
}

const Value& Bundle::infoDictionary() const {
    if (!m_info) {
        auto info = propertyListFromFile(m_path + "/Info.plist");
        m_info = std::make_shared<const Value>(info && info->isDictionary() ? std::move(*info)
                                                                            : Value(ValueDictionary()));
    }
    return *m_info;
}

std::string Bundle::bundleIdentifier() const {
    return infoDictionary()["CFBundleIdentifier"].string();
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) const {
    std::string relative(subdirectory);
    if (!relative.empty()) {
        relative += '/';
    }
    relative += name;
    if (!type.empty()) {
        relative += '.';
        relative += type;
    }
    if (!staysInside(relative)) {
        return std::nullopt;
    }
    std::string path = m_path + "/" + relative;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return std::nullopt;
    }
    return path;
}

std::optional<Bundle> Bundle::bundleAt(std::string_view relativePath) const {
    if (!staysInside(relativePath)) {
        return std::nullopt;
    }
    std::string path = m_path + "/" + std::string(relativePath);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        return std::nullopt;
    }
    return Bundle(std::move(path));
}

}  // namespace oskit
