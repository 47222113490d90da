/*
 * Launch steps driven by options. loadEntryPackage mounts the entry archive, then reads its
 * game.json to set the orientation and to fill the pack host's placeholders, writing the result
 * back to the option. loadPlugin mounts a plugin archive apart from the shared file system and
 * runs its script.
 */
#include "runtime/services/requests/LaunchPackage.h"

#include <chrono>
#include <optional>

#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/services/files/ArchiveList.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/requests/GameConfig.h"
#include "runtime/services/requests/StatusBarOrientation.h"

namespace tavix {

namespace {

// An option that was never set, told apart from one set to the empty text.
std::optional<std::string> optionIfSet(const std::string& key) {
    // A default of one NUL stands for "unset": an option set to "" comes back as "", which differs
    // from it.
    const std::string absent(1, '\0');
    std::string value = getOptionString(key, absent);
    if (value == absent) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

size_t replaceAll(std::string& text, const std::string& pattern, const std::string& value) {
    if (pattern.empty()) {
        return 0;
    }
    size_t count = 0;
    size_t at = text.find(pattern);
    while (at != std::string::npos) {
        text.replace(at, pattern.size(), value);
        ++count;
        // Searching on from the end of the inserted value keeps a value that contains the pattern
        // from being replaced again. For example, replacing "a" with "aa" in "aXa" gives "aaXaa"
        // with a count of 2.
        at = text.find(pattern, at + value.size());
    }
    return count;
}

void TavixNative::loadEntryPackage() {
    std::optional<std::string> path = optionIfSet("Entry");
    if (!path || !FileSystem::shared().loadArchive(*path)) {
        logMessage(LogError, "load package(%s) failed", path ? path->c_str() : "");
        return;
    }
    GameConfig config;
    // An absent or non-string deviceOrientation member leaves the orientation as it is.
    if (getIntOption("defaultOrientation", 0) != 1) {
        if (std::optional<std::string> orientation = config.getString("deviceOrientation")) {
            applyDeviceOrientation(*orientation);
        }
    }
    if (std::optional<std::string> host = optionIfSet("wx.packHost")) {
        if (std::optional<std::string> subpackages = config.getString("subpackagesurl")) {
            // The subpackage URL goes in before the game id, so a "{{GAME_ID}}" inside the
            // subpackages value is replaced too.
            replaceAll(*host, "{{JSON_SUBPACK_URL}}", *subpackages);
        }
        if (std::optional<std::string> gameId = optionIfSet("wx.gameId")) {
            replaceAll(*host, "{{GAME_ID}}", *gameId);
        }
        setOptionString("wx.packHost", *host);
    }
}

void TavixNative::loadPlugin() {
    // Timing starts before the option check, so the logged cost covers mounting, reading and
    // running the script.
    const auto started = std::chrono::steady_clock::now();
    const std::string path = getOptionString("wx.pluginPath", "");
    if (path.empty()) {
        return;
    }
    ArchiveList plugin;
    if (!plugin.mountPlain(path)) {
        logMessage(LogError, "load plugin package(%s) failed", path.c_str());
        return;
    }
    std::optional<ByteBuffer> source = plugin.readEntry("plugin.js");
    NativeContext* context = NativeContext::current();
    ScriptEngine* engine = context ? context->scriptEngine() : nullptr;
    if (!source || !engine) {
        logMessage(LogError, "load plugin(%s) failed", path.c_str());
    } else {
        // The entry comes with a NUL after its bytes, so it is a whole script text.
        const char* text = source->data() ? reinterpret_cast<const char*>(source->data()) : "";
        engine->runScript(text, "tavix://native/plugin.js", 0);
        const auto cost =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        logMessage(LogWarning, "load plugin cost %ums", static_cast<unsigned>(cost.count()));
    }
    plugin.clear();
}

}  // namespace tavix
