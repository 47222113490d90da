/*
 * Tests launching a game from a zip package with a plug-in package. The package is mounted,
 * plugin.js runs before launch, "wx.packHost" placeholders are expanded from game.json, and the
 * status-bar orientation is set. A local page is served from the package, entries leaving the
 * package root are refused, and failures are logged. ConsoleLines captures console output and
 * splits script lines from runtime log lines. GamePackages writes both zips to a temporary folder,
 * and setLaunchOptions points a fixture's options at them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/requests/LaunchPackage.h"
#include "runtime/services/requests/StatusBarOrientation.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/runtime/services/files/ZipMaker.h"

namespace tavix::hosttest {
namespace {

using tavix::testing::makeZip;
using tavix::testing::TempDir;
using tavix::testing::ZipItem;

// The plug-in reports that it ran and wraps "launch" so each call shows its argument.
constexpr const char* kPluginScript = R"(
console.log('plugin: ran, adapter ' + typeof WAGame);
var earlierLaunch = tavix_native.launch;
tavix_native.launch = function (url) {
    console.log('plugin: launch ' + (arguments.length ? url : 'without arguments'));
    if (earlierLaunch) {
        return earlierLaunch.apply(this, arguments);
    }
};
)";

// Keeps the console lines that start with "plugin: " or "page: ", and the runtime's own log lines.
class ConsoleLines {
public:
    ConsoleLines() {
        // Every access to the vectors, here and in the readers, takes the same mutex.
        setConsoleSink([this](int, const char* tag, const char* text) {
            const std::string line = text ? text : "";
            std::lock_guard lock(m_mutex);
            // rfind with position 0 is a prefix test: only lines starting with the two markers
            // count as script lines.
            if (line.rfind("plugin: ", 0) == 0 || line.rfind("page: ", 0) == 0) {
                m_script.push_back(line);
            } else if (tag && std::string(tag).rfind("JS:", 0) != 0) {
                m_native.push_back(line);
            }
        });
    }
    // The sink is cleared on destruction so it never writes into a destroyed object.
    ~ConsoleLines() { setConsoleSink({}); }
    // Returns a copy taken under the lock.
    std::vector<std::string> script() {
        std::lock_guard lock(m_mutex);
        return m_script;
    }
    bool nativeHas(const std::string& text) {
        std::lock_guard lock(m_mutex);
        for (const std::string& line : m_native) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_script;
    std::vector<std::string> m_native;
};

// Writes the launch package and the plug-in package of one game.
struct GamePackages {
    explicit GamePackages(std::vector<ZipItem> gameItems,
                          std::vector<ZipItem> pluginItems = {{"plugin.js", kPluginScript}}) {
        game = makeZip(dir.path() + "game.zip", gameItems);
        plugin = makeZip(dir.path() + "plugin.zip", pluginItems);
    }
    TempDir dir;
    std::string game;
    std::string plugin;
};

// subpackagesurl contains the placeholder itself, which shows that an inserted value is not
// expanded a second time.
constexpr const char* kGameJson = R"({"deviceOrientation": "landscapeLeft",
    "subpackagesurl": "sub/{{JSON_SUBPACK_URL}}"})";

void setLaunchOptions(HostFixture& host, const GamePackages& packages, const char* mode) {
    host.front->setOption("runtime.mode", mode);
    host.front->setOption("wx.pluginPath", packages.plugin);
    host.front->setOption("wx.gameId", "g42");
    // "{{GAME_ID}}" appears twice and "{{JSON_SUBPACK_URL}}" once, to be filled from "wx.gameId"
    // and game.json.
    host.front->setOption("wx.packHost", "https://{{GAME_ID}}.cdn/{{JSON_SUBPACK_URL}}/{{GAME_ID}}");
}

TEST(LaunchPackage, MiniGameMountsThePackageRunsThePluginThenCallsLaunch) {
    // The orientation is process state, so it is reset before the package sets it.
    StatusBarOrientation::reset();
    GamePackages packages(std::vector<ZipItem>{{"game.json", kGameJson}, {"res/data.txt", "packaged"}});
    ConsoleLines console;
    HostFixture host;
    setLaunchOptions(host, packages, "1");
    host.front->startGame(packages.game);
    HostFixture::deliverHostCalls();

    // "adapter object" shows WAGame exists when the plug-in runs. In mode 1, launch is then called
    // with no arguments, after the plug-in has wrapped it.
    EXPECT_EQ(console.script(),
              (std::vector<std::string>{"plugin: ran, adapter object", "plugin: launch without arguments"}));
    EXPECT_TRUE(console.nativeHas("load plugin cost "));
    // The package's files are the game's; the plug-in's stay private.
    EXPECT_TRUE(FileSystem::shared().hasArchiveEntry("res/data.txt"));
    EXPECT_FALSE(FileSystem::shared().hasArchiveEntry("plugin.js"));
    // "{{GAME_ID}}" twice; the inserted sub-package URL is not expanded again.
    EXPECT_EQ(getOptionString("wx.packHost", ""), "https://g42.cdn/sub/{{JSON_SUBPACK_URL}}/g42");
    // "landscapeLeft" in game.json maps to LandscapeLeft.
    EXPECT_EQ(StatusBarOrientation::current(), StatusBarOrientation::LandscapeLeft);
    for (const auto& event : host.events) {
        EXPECT_NE(event.first, "@onError") << event.second;
    }
}

TEST(LaunchPackage, LocalPageIsServedFromThePackage) {
    GamePackages packages(std::vector<ZipItem>{
        {"game.json", kGameJson},
        {"index.html", "<html><body><script>console.log('page: from package');</script></body></html>"}});
    ConsoleLines console;
    HostFixture host;
    setLaunchOptions(host, packages, "2");
    host.front->startGame(packages.game);
    HostFixture::deliverHostCalls();
    // In mode 2 the entry becomes the package's local page URL.
    EXPECT_EQ(getOptionString("Entry", ""), "http://local/index.html");
    // The package answers locally, but the answer still arrives in a later frame.
    for (int i = 0; i < 2000 && console.script().size() < 3; ++i) {
        host.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more tick after the loop means a fourth line arriving late would still appear in the
    // exact comparison below.
    host.tick();

    EXPECT_EQ(console.script(),
              (std::vector<std::string>{"plugin: ran, adapter object",
                                        "plugin: launch http://local/index.html", "page: from package"}));
    for (const auto& event : host.events) {
        EXPECT_NE(event.first, "@onError") << event.second;
    }
}

TEST(LaunchPackage, PackageEntryLeavingItsRootIsNeverWritten) {
    GamePackages packages(
        std::vector<ZipItem>{{"game.json", "{}"}, {"../escape.txt", "out"}, {"inside/ok.txt", "in"}});
    HostFixture host;
    setLaunchOptions(host, packages, "1");
    host.front->startGame(packages.game);
    HostFixture::deliverHostCalls();

    // The root ends with a separator, as the expected path root + "inside/ok.txt" shows.
    const std::string root = FileRoots::packageRoot();
    ASSERT_FALSE(root.empty());
    // The "../" entry gets an empty path from extraction, and no file appears where "../" would
    // lead from the root.
    EXPECT_EQ(extractPackagedFile("../escape.txt"), "");
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(root).parent_path().parent_path() / "escape.txt"));
    EXPECT_EQ(extractPackagedFile("inside/ok.txt"), root + "inside/ok.txt");
}

// loadEntryPackage and loadPlugin alone, one row per case, on the process's file system.
struct ConfigRow {
    const char* name;
    const char* gameJson;  // null: the package has no game.json
    const char* defaultOrientation;
    StatusBarOrientation::Value orientation;
    const char* packHost;  // null: the option is not set
    const char* expectedPackHost;
};

// Each row runs loadEntryPackage on its own. "landscape" means LandscapeRight. A
// defaultOrientation of "1" leaves the orientation Unknown, while "0" does not. Members of the
// wrong type are ignored. A malformed or absent game.json leaves "wx.packHost" as it was. A host
// without placeholders is stored back unchanged.
TEST(LaunchPackage, GameConfigRows) {
    const ConfigRow rows[] = {
        {"landscape is landscape right", R"({"deviceOrientation":"landscape"})", nullptr,
         StatusBarOrientation::LandscapeRight, nullptr, nullptr},
        {"landscapeRight", R"({"deviceOrientation":"landscapeRight"})", "0",
         StatusBarOrientation::LandscapeRight, nullptr, nullptr},
        {"portrait", R"({"deviceOrientation":"portrait"})", nullptr, StatusBarOrientation::Portrait, nullptr,
         nullptr},
        {"default orientation 1 wins", R"({"deviceOrientation":"landscape"})", "1",
         StatusBarOrientation::Unknown, nullptr, nullptr},
        {"unknown name", R"({"deviceOrientation":"sideways"})", nullptr, StatusBarOrientation::Unknown,
         nullptr, nullptr},
        {"non-string members are absent", R"({"deviceOrientation":3,"subpackagesurl":[1]})", nullptr,
         StatusBarOrientation::Unknown, "h/{{JSON_SUBPACK_URL}}", "h/{{JSON_SUBPACK_URL}}"},
        {"malformed game.json", R"({"deviceOrientation":"portrait",)", nullptr, StatusBarOrientation::Unknown,
         "h/{{JSON_SUBPACK_URL}}/{{GAME_ID}}", "h/{{JSON_SUBPACK_URL}}/{{GAME_ID}}"},
        {"no game.json", nullptr, nullptr, StatusBarOrientation::Unknown, "h/{{JSON_SUBPACK_URL}}",
         "h/{{JSON_SUBPACK_URL}}"},
        {"host without placeholders is stored back", R"({"subpackagesurl":"s"})", nullptr,
         StatusBarOrientation::Unknown, "plain", "plain"},
    };
    for (const ConfigRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::vector<ZipItem> items{{"other.txt", "x"}};
        if (row.gameJson) {
            items.push_back({"game.json", row.gameJson});
        }
        // Options, orientation and mounted archives are shared by the process, so each row clears
        // all three. loadEntryPackage reads "Entry" from the options and mounts into
        // FileSystem::shared().
        NativeOptions::clear();
        StatusBarOrientation::reset();
        FileSystem::shared().unloadArchives();
        setOptionString("Entry", makeZip(dir.path() + "game.zip", items));
        if (row.defaultOrientation) {
            setOptionString("defaultOrientation", row.defaultOrientation);
        }
        if (row.packHost) {
            setOptionString("wx.packHost", row.packHost);
        }
        TavixNative::loadEntryPackage();
        // The package is mounted in every row, even when game.json is missing or malformed.
        EXPECT_TRUE(FileSystem::shared().hasArchiveEntry("other.txt"));
        EXPECT_EQ(StatusBarOrientation::current(), row.orientation);
        // "<unset>" stands in for an option that was never written.
        EXPECT_EQ(getOptionString("wx.packHost", "<unset>"),
                  row.expectedPackHost ? row.expectedPackHost : "<unset>");
    }
    FileSystem::shared().unloadArchives();
    NativeOptions::clear();
    StatusBarOrientation::reset();
}

// Each row sets one option to a failing value. The expected log line is the row's prefix, then the
// value, then ") failed", for example "load package(" + path + ") failed". An empty plug-in path
// logs nothing.
TEST(LaunchPackage, FailuresAreLoggedAndNothingRuns) {
    TempDir dir;
    const std::string noPlugin =
        makeZip(dir.path() + "noplugin.zip", {{"other.js", "console.log('plugin: x')"}});
    struct Row {
        const char* name;
        const char* option;
        std::string value;
        const char* logged;  // null: nothing is logged
    } rows[] = {
        {"missing package", "Entry", dir.path() + "absent.zip", "load package("},
        {"plug-in package missing", "wx.pluginPath", dir.path() + "absent.zip", "load plugin package("},
        {"plug-in without plugin.js", "wx.pluginPath", noPlugin, "load plugin("},
        {"empty plug-in path", "wx.pluginPath", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConsoleLines console;
        NativeOptions::clear();
        setOptionString(row.option, row.value);
        if (std::string(row.option) == "Entry") {
            TavixNative::loadEntryPackage();
        } else {
            TavixNative::loadPlugin();
        }
        // No script line may appear, so nothing from a failed package ran.
        EXPECT_TRUE(console.script().empty());
        // Checking for "load " at all ensures that the empty-path row logs nothing of either kind.
        EXPECT_EQ(console.nativeHas("load "), row.logged != nullptr);
        if (row.logged) {
            EXPECT_TRUE(console.nativeHas(std::string(row.logged) + row.value + ") failed"));
        }
    }
    NativeOptions::clear();
}

// replaceAll returns its count of replacements and resumes searching after each inserted value. So
// "aaa" with "a" replaced by "aa" gives "aaaaaa" after 3 replacements, and "<{{X}}>" is not
// expanded again. An empty pattern replaces nothing and returns 0.
TEST(LaunchPackage, ReplaceAllNeverSearchesWhatItInserted) {
    struct Row {
        const char* text;
        const char* pattern;
        const char* value;
        const char* expected;
        size_t count;
    } rows[] = {
        {"a{{X}}b{{X}}", "{{X}}", "1", "a1b1", 2},
        {"{{X}}", "{{X}}", "<{{X}}>", "<{{X}}>", 1},
        {"none", "{{X}}", "1", "none", 0},
        {"aaa", "a", "aa", "aaaaaa", 3},
        {"text", "", "1", "text", 0},
    };
    for (const Row& row : rows) {
        std::string text = row.text;
        EXPECT_EQ(replaceAll(text, row.pattern, row.value), row.count) << row.text;
        EXPECT_EQ(text, row.expected) << row.text;
    }
}

}  // namespace
}  // namespace tavix::hosttest
