#include "runtime/render/text/CustomFont.h"

#include <map>
#include <unordered_map>

#include "oskit/text/FontLibrary.h"
#include "runtime/core/Log.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"

namespace tavix {

namespace {

std::unordered_map<std::string, std::shared_ptr<CustomFont>>& registry() {
    static std::unordered_map<std::string, std::shared_ptr<CustomFont>> fonts;
    return fonts;
}

// Names of every font registered in this process, which stay known after the registry empties.
std::map<std::string, std::string>& knownNames() {
    static std::map<std::string, std::string> names;
    return names;
}

}  // namespace

std::shared_ptr<CustomFont> CustomFont::lookup(const std::string& path) {
    if (auto found = registry().find(path); found != registry().end()) {
        return found->second;
    }
    oskit::text::FontLibrary::RegisteredFont registered;
    if (!oskit::text::FontLibrary::registerFontFile(path, registered)) {
        logMessage(LogError, "Failed to load font: %s", path.c_str());
        return nullptr;
    }
    std::shared_ptr<CustomFont> font(new CustomFont(path, registered.family, registered.postScriptName));
    registry()[path] = font;
    knownNames()[registered.postScriptName] = registered.family;
    knownNames()[registered.family] = registered.family;
    return font;
}

void CustomFont::clearRegistry() {
    registry().clear();
}

std::string CustomFont::familyOf(const std::string& name) {
    auto found = knownNames().find(name);
    return found != knownNames().end() ? found->second : std::string();
}

std::string fontFilePath(const std::string& family) {
    if (!GameFileAccess::confine(family) || !FileSystem::shared().exists(family)) {
        return {};
    }
    return family[0] == '/' ? family : getResourcePath() + "/" + family;
}

std::string loadFontFile(const std::string& path) {
    const std::string file = fontFilePath(path);
    if (file.empty()) {
        return {};
    }
    std::shared_ptr<CustomFont> font = CustomFont::lookup(file);
    return font ? font->postScriptName() : std::string();
}

}  // namespace tavix
