#include "runtime/render/text/CustomFont.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "oskit/text/FontLibrary.h"
#include "runtime/core/Log.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/files/GameFiles.h"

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

// Game font files held open for the font library; each stays open for good, as its registration.
constexpr size_t kMaxHeldFontFiles = 256;

// The name the font library is given for a font file. The library reads the file by name whenever
// it needs glyphs, for the process's life: a game's file is opened once within the game's roots and
// the library is given a name of that open file, so a link put in place of the game's path
// meanwhile does not change what it reads. Empty for a game's path that cannot be opened so (or
// is no regular file), which fails as a missing file.
std::string nameForLibrary(const std::string& path) {
    if (!GameFileAccess::startsInARoot(path)) {
        return path;
    }
    static std::mutex lock;
    static std::map<std::string, UniqueFd> held;
    std::lock_guard<std::mutex> hold(lock);
    if (auto found = held.find(path); found != held.end()) {
        return GameFileAccess::nameOfOpenFile(found->second.get());
    }
    if (held.size() >= kMaxHeldFontFiles) {
        return {};
    }
    UniqueFd file = GameFiles::openRegular(path);
    if (!file) {
        return {};
    }
    std::string name = GameFileAccess::nameOfOpenFile(file.get());
    held.emplace(path, std::move(file));
    return name;
}

}  // namespace

std::shared_ptr<CustomFont> CustomFont::lookup(const std::string& path) {
    if (auto found = registry().find(path); found != registry().end()) {
        return found->second;
    }
    oskit::text::FontLibrary::RegisteredFont registered;
    const std::string libraryName = nameForLibrary(path);
    if (libraryName.empty() || !oskit::text::FontLibrary::registerFontFile(libraryName, registered)) {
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
