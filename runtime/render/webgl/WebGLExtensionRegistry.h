#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// A row of the offered extensions: id, the WebGL name and the GL extension the driver must list.
struct WebGLExtensionInfo {
    int id;
    const char* webglName;
    const char* glName;
};

// Which extensions one WebGL context offers, decided once from the driver's extension text.
class WebGLExtensionRegistry {
public:
    // `glExtensions` is the driver's blank-separated list, or null.
    explicit WebGLExtensionRegistry(const char* glExtensions);

    // The rows in the order getSupportedExtensions lists them.
    static const std::vector<WebGLExtensionInfo>& table();
    // The row with this id; null for any other.
    static const WebGLExtensionInfo* find(int id);

    // The id of a requested name after vendor-prefix stripping; WebGLExtension::kNotOffered when the
    // driver does not list it (names compare case-sensitively).
    int extensionId(std::string_view requested) const;
    const std::vector<std::string>& supportedList() const { return m_supportedList; }
    // Whether the driver lists the extension with this id.
    bool offers(int id) const;

private:
    std::set<std::string, std::less<>> m_glExtensions;
    std::set<std::string, std::less<>> m_supported;
    std::vector<std::string> m_supportedList;
};

}  // namespace tavix
