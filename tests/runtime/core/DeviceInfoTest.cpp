/*
 * Tests the device information helpers against DeviceFacts set by the test and a scratch resources
 * directory. It covers the reported brand, model and system description, the one-time vendor
 * identifier field in a JSON document, and development-build detection from an entitlements file.
 */
#include "runtime/core/DeviceInfo.h"

#include "oskit/app/AppPaths.h"
#include "oskit/app/DeviceFacts.h"
#include "tests/runtime/core/ScratchDirectory.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

class DeviceInfo : public ::testing::Test {
protected:
    // Each test points the resource and data directories into its own scratch directory; TearDown
    // resets the device facts and paths so no test sees another's state.
    void SetUp() override {
        oskit::AppPaths::setResourceDirectory(m_dir / "resources");
        oskit::AppPaths::setDataDirectory(m_dir / "data");
    }
    void TearDown() override {
        oskit::DeviceFacts::resetCurrent();
        oskit::AppPaths::reset();
    }
    test::ScratchDirectory m_dir;
};

TEST_F(DeviceInfo, ReportsTheDeviceFacts) {
    oskit::DeviceFacts facts;
    facts.brand = "Acme";
    facts.model = "x86_64";
    facts.systemName = "Linux";
    facts.systemVersion = "6.1.0-18-amd64";
    oskit::DeviceFacts::setCurrent(facts);
    EXPECT_EQ(deviceBrand(), "Acme");
    EXPECT_EQ(deviceModel(), "x86_64");
    EXPECT_EQ(systemDescription(), "Linux 6.1.0-18-amd64");
    // The platform name stays "ios" whatever the system facts say.
    EXPECT_EQ(platformName(), "ios");
}

TEST_F(DeviceInfo, AddVendorIdSetsIdfvOnce) {
    rapidjson::Document info(rapidjson::kObjectType);
    info.AddMember("brand", "Acme", info.GetAllocator());
    addVendorId(info, info.GetAllocator());
    addVendorId(info, info.GetAllocator());
    ASSERT_TRUE(info.HasMember("idfv"));
    // The second call adds no duplicate, so only brand and idfv are present.
    EXPECT_EQ(info.MemberCount(), 2u);
    EXPECT_EQ(std::string(info["idfv"].GetString()), oskit::vendorIdentifier());
    EXPECT_FALSE(oskit::vendorIdentifier().empty());
}

TEST_F(DeviceInfo, DevelopmentBuildNeedsGetTaskAllowTrue) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file
        bool development;
    };
    // Only a top-level object whose get-task-allow is the boolean true counts; any other type, a
    // missing key, broken JSON or no file means not a development build.
    const Case cases[] = {
        {"no entitlements file", nullptr, false},
        {"allowed", R"({"get-task-allow": true})", true},
        {"not allowed", R"({"get-task-allow": false})", false},
        {"number instead of boolean", R"({"get-task-allow": 1})", false},
        {"text instead of boolean", R"({"get-task-allow": "true"})", false},
        {"key missing", R"({"aps-environment": "production"})", false},
        {"not an object", R"([true])", false},
        {"broken JSON", R"({"get-task-allow": tr)", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory is wiped for each case so a file from an earlier case cannot leak in.
        std::filesystem::remove_all(m_dir / "resources");
        if (c.contents) {
            m_dir.write("resources/entitlements.json", c.contents);
        }
        EXPECT_EQ(isDevelopmentBuild(), c.development);
    }
}

}  // namespace
}  // namespace tavix
