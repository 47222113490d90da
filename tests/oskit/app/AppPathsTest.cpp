/*
 * Checks how AppPaths finds its directories. The data directory comes from the app's own variable,
 * then XDG_DATA_HOME with a subfolder added, then a folder under HOME. Documents, Library and
 * Library/Caches hang below it. Explicit setters override the environment until reset, and looking
 * up a path never creates it. The paths are process-wide, so each test resets or sets them first.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "oskit/app/AppPaths.h"
#include "tests/oskit/app/TestSupport.h"

using namespace oskit;
using oskit::apptest::ScopedEnvironment;
using oskit::apptest::TemporaryDirectory;

TEST(AppPaths, DataFromTheEnvironmentInOrder) {
    AppPaths::reset();
    {
        ScopedEnvironment a("TAVIX_DATA_HOME", "/srv/tavix-data/");
        ScopedEnvironment b("XDG_DATA_HOME", "/xdg");
        // The value's trailing slash is dropped, and the app's own variable wins when
        // XDG_DATA_HOME is set as well.
        EXPECT_EQ(AppPaths::dataDirectory(), "/srv/tavix-data");
    }
    {
        // nullopt unsets the variable for this scope, so the lookup falls to the next source in
        // order.
        ScopedEnvironment a("TAVIX_DATA_HOME", std::nullopt);
        ScopedEnvironment b("XDG_DATA_HOME", "/xdg");
        EXPECT_EQ(AppPaths::dataDirectory(), "/xdg/tavix");
    }
    {
        ScopedEnvironment a("TAVIX_DATA_HOME", std::nullopt);
        ScopedEnvironment b("XDG_DATA_HOME", std::nullopt);
        ScopedEnvironment c("HOME", "/home/player");
        EXPECT_EQ(AppPaths::dataDirectory(), "/home/player/.local/share/tavix");
        EXPECT_EQ(AppPaths::documentsDirectory(), "/home/player/.local/share/tavix/Documents");
        EXPECT_EQ(AppPaths::libraryDirectory(), "/home/player/.local/share/tavix/Library");
        EXPECT_EQ(AppPaths::cachesDirectory(), "/home/player/.local/share/tavix/Library/Caches");
    }
}

TEST(AppPaths, SetOverridesTheEnvironmentUntilReset) {
    ScopedEnvironment a("TAVIX_DATA_HOME", "/from-env");
    ScopedEnvironment b("TAVIX_RESOURCES", "/res-env");
    AppPaths::setDataDirectory("/tmp/tests/data");
    AppPaths::setResourceDirectory("/tmp/tests/bundle");
    EXPECT_EQ(AppPaths::dataDirectory(), "/tmp/tests/data");
    EXPECT_EQ(AppPaths::documentsDirectory(), "/tmp/tests/data/Documents");
    EXPECT_EQ(AppPaths::cachesDirectory(), "/tmp/tests/data/Library/Caches");
    EXPECT_EQ(AppPaths::resourceDirectory(), "/tmp/tests/bundle");
    // After reset, the environment values set at the top of the test apply again.
    AppPaths::reset();
    EXPECT_EQ(AppPaths::dataDirectory(), "/from-env");
    EXPECT_EQ(AppPaths::resourceDirectory(), "/res-env");
}

TEST(AppPaths, ResourcesFoundBesideTheExecutableOrInTheSourceTree) {
    AppPaths::reset();
    ScopedEnvironment a("TAVIX_RESOURCES", std::nullopt);
    const std::string resources = AppPaths::resourceDirectory();
    // With the variable unset, the lookup must still land on an existing folder named resources.
    EXPECT_EQ(std::filesystem::path(resources).filename(), "resources");
    EXPECT_TRUE(std::filesystem::is_directory(resources)) << resources;
}

TEST(AppPaths, AskingCreatesNothing) {
    TemporaryDirectory directory;
    // The lookups below only build strings, so the data folder must still not exist afterwards.
    AppPaths::setDataDirectory(directory.path() + "/data");
    (void)AppPaths::documentsDirectory();
    (void)AppPaths::cachesDirectory();
    EXPECT_FALSE(std::filesystem::exists(directory.path() + "/data"));
    AppPaths::reset();
}
