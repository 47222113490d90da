/*
 * Runs Bundle and UserDefaults against a scratch directory that is set up as both the app's
 * resource directory and its data directory. SetUp writes an XML Info.plist, a nested DVSDK.bundle
 * folder and a loose resource, and it clears any loaded defaults suites so that each test reads
 * from disk. TearDown clears them again and resets AppPaths. One test resolves info keys and
 * resource paths; the other writes defaults, synchronizes, forgets them and reads them back
 * through a new object.
 */
#include "oskit/app/AppPaths.h"
#include "oskit/foundation/Bundle.h"
#include "oskit/foundation/PropertyList.h"
#include "oskit/foundation/UserDefaults.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

namespace oskit {
namespace {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::setResourceDirectory(scratch.path());
        AppPaths::setDataDirectory(scratch / "data");
        UserDefaults::forgetLoadedSuites();
        // The identifier here also names the standard defaults suite checked at the end of the
        // first test.
        scratch.write("Info.plist", *propertyListBytes(Value::dictionary({{"CFBundleIdentifier", "com.example.game"},
                                                                         {"channel", "1001"}}),
                                                       PropertyListFormat::Xml));
        scratch.write("DVSDK.bundle/close.png", "png");
        scratch.write("Game.cfg", "cfg");
    }
    void TearDown() override {
        UserDefaults::forgetLoadedSuites();
        AppPaths::reset();
    }

    // Built with the fixture, before SetUp runs, so its path exists when SetUp hands it to
    // AppPaths.
    testsupport::ScratchDirectory scratch{"tavix-bundle"};
};

TEST_F(BundleTest, MainBundleReadsInfoPlistAndFindsResources) {
    Bundle main = Bundle::main();
    EXPECT_EQ(main.bundleIdentifier(), "com.example.game");
    EXPECT_EQ(main.objectForInfoDictionaryKey("channel").string(), "1001");
    EXPECT_EQ(main.pathForResource("Game", "cfg"), scratch / "Game.cfg");
    // A missing resource gives an empty result rather than a path.
    EXPECT_FALSE(main.pathForResource("Missing", "cfg"));
    EXPECT_EQ(main.pathForResource("close", "png", "DVSDK.bundle"), scratch / "DVSDK.bundle/close.png");
    auto sdk = main.bundleAt("DVSDK.bundle");
    ASSERT_TRUE(sdk);
    // DVSDK.bundle has no Info.plist of its own, yet its info dictionary is an empty dictionary
    // rather than a null value.
    EXPECT_TRUE(sdk->infoDictionary().isDictionary());
    EXPECT_EQ(sdk->infoDictionary().count(), 0u);
    // Names that climb out of the resource directory are refused, both as bundles and as resource
    // paths.
    EXPECT_FALSE(main.bundleAt("../"));
    EXPECT_FALSE(main.pathForResource("../etc/passwd", ""));
    EXPECT_EQ(UserDefaults::standardSuiteName(), "com.example.game");
}

TEST_F(BundleTest, DefaultsKeepPropertyListValues) {
    UserDefaults defaults("values");
    const Value history = Value::array({Value::array({"a", "p1"}), Value::array({"b", 2})});
    defaults.setObject("history", history);
    defaults.setObject("style", 1);
    defaults.setObject("flag", true);
    defaults.setObject("bytes", Value::data(std::string("\0\1", 2)));
    defaults.setObject("gone", "x");
    // Setting an empty Value removes the key, as hasObjectForKey shows after the reload.
    defaults.setObject("gone", Value());
    ASSERT_TRUE(defaults.synchronize());
    // With the loaded suites dropped, the next UserDefaults reads what synchronize wrote rather
    // than what is held in memory.
    UserDefaults::forgetLoadedSuites();
    UserDefaults later("values");
    EXPECT_EQ(later.objectForKey("history"), history);
    EXPECT_EQ(later.integerForKey("style"), 1);
    EXPECT_TRUE(later.objectForKey("flag").isBool());
    EXPECT_TRUE(later.boolForKey("flag"));
    EXPECT_EQ(later.objectForKey("bytes").bytes(), std::string("\0\1", 2));
    EXPECT_FALSE(later.hasObjectForKey("gone"));
    // A missing key reads as 0, and a stored integer reads back as text through stringForKey.
    EXPECT_EQ(later.integerForKey("missing"), 0);
    EXPECT_EQ(later.stringForKey("style"), "1");
}

}  // namespace
}  // namespace oskit
