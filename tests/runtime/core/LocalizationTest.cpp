/*
 * Tests how the preferred device language picks a table in UIKit.bundle and how localizedString
 * looks keys up in it. A language maps to an .lproj name, either a known table name or the
 * language text itself. The first preferred language's Localizable.json is read from the resource
 * directory. A missing bundle, table, key or language, or an entry that is not a string, gives
 * back the key. The fixture points resources at the source tree and restores device facts and
 * paths after each test.
 */
#include "runtime/core/Localization.h"

#include "oskit/app/AppPaths.h"
#include "oskit/app/DeviceFacts.h"
#include "runtime/core/PlatformFiles.h"
#include "tests/runtime/core/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace tavix {
namespace {

// Changes only the preferred languages, keeping every other fact of the current device.
void preferLanguages(std::vector<std::string> languages) {
    oskit::DeviceFacts facts = oskit::DeviceFacts::current();
    facts.preferredLanguages = std::move(languages);
    oskit::DeviceFacts::setCurrent(facts);
}

class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        oskit::AppPaths::setResourceDirectory(std::string(TAVIX_SOURCE_DIR) + "/resources");
    }
    void TearDown() override {
        oskit::DeviceFacts::resetCurrent();
        oskit::AppPaths::reset();
    }
};

TEST_F(Localization, LanguageMapsToTableName) {
    // Chinese maps by script, Hans to zh_CN and Hant to zh_TW; other known languages drop the
    // region, and unknown ones such as pt-BR and ko come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"en-GB", "English"},    {"en", "English"},    {"zh-Hans-CN", "zh_CN"},
        {"zh-Hant-TW", "zh_TW"}, {"fr-CA", "French"},  {"ja-JP", "Japanese"},
        {"es-419", "Spanish"},   {"it-IT", "Italian"}, {"de-AT", "German"},
        {"pt-BR", "pt-BR"},      {"ko", "ko"},
    };
    for (const auto& [language, lproj] : cases) {
        EXPECT_EQ(lprojNameForLanguage(language), lproj) << language;
    }
}

TEST_F(Localization, ShippedTablesTranslateTheFirstPreferredLanguage) {
    struct Case {
        const char* language;
        const char* cancel;
        const char* done;
    };
    const Case cases[] = {
        {"en-GB", "Cancel", "Done"},     {"zh-Hans-CN", "取消", "完成"},
        {"zh-Hant-HK", "取消", "完成"},  {"fr-FR", "Annuler", "OK"},
        {"ja-JP", "キャンセル", "完了"}, {"es-ES", "Cancelar", "OK"},
        {"it-IT", "Annulla", "Fine"},    {"de-DE", "Abbrechen", "Fertig"},
        {"pt-BR", "Cancel", "Done"},  // no pt-BR table: the key comes back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        preferLanguages({c.language, "en"});
        EXPECT_EQ(localizedString("Cancel"), c.cancel);
        EXPECT_EQ(localizedString("Done"), c.done);
        // A key absent from the table comes back as given.
        EXPECT_EQ(localizedString("No such key"), "No such key");
    }
}

TEST_F(Localization, EveryShippedTableIsAnObjectWithTheButtonTitles) {
    for (const char* lproj :
         {"English", "zh_CN", "zh_TW", "French", "Japanese", "Spanish", "Italian", "German"}) {
        SCOPED_TRACE(lproj);
        // Reads each shipped table directly and parses it, to check its shape apart from the
        // lookup code.
        ByteBuffer bytes = readResourceFile(std::string("UIKit.bundle/") + lproj + ".lproj/Localizable.json");
        rapidjson::Document table;
        table.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ASSERT_TRUE(table.IsObject());
        for (const char* key : {"Cancel", "OK", "Done"}) {
            EXPECT_TRUE(table.HasMember(key) && table[key].IsString()) << key;
        }
    }
}

TEST_F(Localization, TableNamedAfterAnUnmappedLanguageIsUsed) {
    test::ScratchDirectory dir;
    // pt-BR has no mapping, so its own name is the folder looked up.
    dir.write("UIKit.bundle/pt-BR.lproj/Localizable.json", R"({"Cancel": "Cancelar", "OK": 7})");
    oskit::AppPaths::setResourceDirectory(dir.path());
    preferLanguages({"pt-BR"});
    EXPECT_EQ(localizedString("Cancel"), "Cancelar");
    EXPECT_EQ(localizedString("OK"), "OK");  // not a text: the key
}

TEST_F(Localization, MissingBundleTableOrLanguageGivesTheKey) {
    test::ScratchDirectory dir;
    // Starts from an empty scratch directory and adds files step by step; at each step the table
    // is still missing or unusable.
    oskit::AppPaths::setResourceDirectory(dir.path());
    preferLanguages({"de-DE"});
    EXPECT_EQ(localizedString("Cancel"), "Cancel");  // no bundle

    dir.write("UIKit.bundle/German.lproj/Other.json", "{}");
    EXPECT_EQ(localizedString("Cancel"), "Cancel");  // no table

    dir.write("UIKit.bundle/German.lproj/Localizable.json", "{broken");
    EXPECT_EQ(localizedString("Cancel"), "Cancel");  // unreadable table

    // Back to the shipped resources, so only the empty language list can explain the fallback.
    oskit::AppPaths::setResourceDirectory(std::string(TAVIX_SOURCE_DIR) + "/resources");
    preferLanguages({});
    EXPECT_EQ(localizedString("Cancel"), "Cancel");  // no preferred language
}

}  // namespace
}  // namespace tavix
