/*
 * Checks the device facts read from the running Linux system: locale strings turned into language
 * tags, uname fields, the brand, preferred languages from the locale environment, and the
 * per-installation vendor identifier kept under the data directory. DeviceFacts::current() and the
 * AppPaths data directory are process-wide, so tests that change them or the environment undo it
 * before they end.
 */
#include <sys/stat.h>
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "oskit/app/AppPaths.h"
#include "oskit/app/DeviceFacts.h"
#include "tests/oskit/app/TestSupport.h"

using namespace oskit;
using oskit::apptest::ScopedEnvironment;
using oskit::apptest::TemporaryDirectory;

TEST(LocaleToLanguageTag, Table) {
    // The table pins the rules: codeset and @euro suffixes are dropped, @latin and @cyrillic
    // become script subtags, Chinese regions choose Hans or Hant, iw becomes he, case is
    // normalised, a hyphenated tag passes through, and C, POSIX and the empty string give en.
    const std::pair<const char*, const char*> table[] = {
        {"zh_CN.UTF-8", "zh-Hans-CN"},
        {"zh_CN", "zh-Hans-CN"},
        {"zh_SG.GB2312", "zh-Hans-SG"},
        {"zh_TW", "zh-Hant-TW"},
        {"zh_TW.Big5", "zh-Hant-TW"},
        {"zh_HK.UTF-8", "zh-Hant-HK"},
        {"zh_MO", "zh-Hant-MO"},
        {"zh", "zh-Hans"},
        {"en_GB.UTF-8", "en-GB"},
        {"en_US", "en-US"},
        {"en", "en"},
        {"pt_BR", "pt-BR"},
        {"pt_BR@euro", "pt-BR"},
        {"de_DE.ISO-8859-15@euro", "de-DE"},
        {"fr_FR.utf8", "fr-FR"},
        {"ja_JP.eucJP", "ja-JP"},
        {"sr_RS@latin", "sr-Latn-RS"},
        {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
        {"es_419", "es-419"},
        {"iw_IL", "he-IL"},
        {"EN_gb", "en-GB"},
        {"en-GB", "en-GB"},
        {"C", "en"},
        {"C.UTF-8", "en"},
        {"POSIX", "en"},
        {"", "en"},
    };
    for (const auto& [locale, tag] : table) {
        // Streaming the locale into the failure message names the failing row, since one loop
        // covers every row.
        EXPECT_EQ(localeToLanguageTag(locale), tag) << "locale '" << locale << "'";
    }
}

TEST(DeviceFacts, ReadsTheSystem) {
    const DeviceFacts facts = DeviceFacts::readFromSystem();
    // model, systemName and systemVersion must equal uname's machine, sysname and release exactly;
    // the 64 MiB and one-processor bounds only rule out zero or unread values.
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(facts.model, names.machine);
    EXPECT_EQ(facts.systemName, names.sysname);
    EXPECT_EQ(facts.systemVersion, names.release);
    EXPECT_FALSE(facts.brand.empty());
    EXPECT_GT(facts.physicalMemoryBytes, 64ull * 1024 * 1024);
    EXPECT_GE(facts.processorCount, 1);
    EXPECT_FALSE(facts.preferredLanguages.empty());
}

TEST(DeviceFacts, BrandIsTheDmiVendorOrLinux) {
    // Without DMI data the file does not open, getline leaves the line empty and the expected
    // brand becomes Linux; trailing spaces are trimmed before comparing.
    std::ifstream vendor("/sys/class/dmi/id/sys_vendor");
    std::string line;
    std::getline(vendor, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) {
        line.pop_back();
    }
    EXPECT_EQ(DeviceFacts::readFromSystem().brand, line.empty() ? "Linux" : line);
}

TEST(DeviceFacts, PreferredLanguagesFromTheEnvironment) {
    {
        // LANGUAGE is read in order with repeats dropped: zh_CN, en_GB, zh_CN gives two tags, not
        // three.
        ScopedEnvironment a("LANGUAGE", "zh_CN:en_GB:zh_CN");
        ScopedEnvironment b("LC_ALL", std::nullopt);
        ScopedEnvironment c("LC_MESSAGES", std::nullopt);
        ScopedEnvironment d("LANG", "zh_CN.UTF-8");
        EXPECT_EQ(DeviceFacts::readFromSystem().preferredLanguages,
                  (std::vector<std::string>{"zh-Hans-CN", "en-GB"}));
    }
    {
        // With LANGUAGE and LC_ALL unset, LC_MESSAGES wins over LANG and only its language is
        // listed.
        ScopedEnvironment a("LANGUAGE", std::nullopt);
        ScopedEnvironment b("LC_ALL", std::nullopt);
        ScopedEnvironment c("LC_MESSAGES", "pt_BR.UTF-8");
        ScopedEnvironment d("LANG", "en_US.UTF-8");
        EXPECT_EQ(DeviceFacts::readFromSystem().preferredLanguages, (std::vector<std::string>{"pt-BR"}));
    }
    {
        // glibc ignores LANGUAGE under the C locale.
        ScopedEnvironment a("LANGUAGE", "fr_FR");
        ScopedEnvironment b("LC_ALL", "C");
        EXPECT_EQ(DeviceFacts::readFromSystem().preferredLanguages, (std::vector<std::string>{"en"}));
    }
    {
        ScopedEnvironment a("LANGUAGE", std::nullopt);
        ScopedEnvironment b("LC_ALL", std::nullopt);
        ScopedEnvironment c("LC_MESSAGES", std::nullopt);
        ScopedEnvironment d("LANG", std::nullopt);
        // Even with nothing set the list is not empty: it falls back to en.
        EXPECT_EQ(DeviceFacts::readFromSystem().preferredLanguages, (std::vector<std::string>{"en"}));
    }
}

TEST(DeviceFacts, CurrentCanBeInjected) {
    // Resetting first drops any fake an earlier test left; the last reset returns later tests to
    // the system's facts.
    DeviceFacts::resetCurrent();
    EXPECT_EQ(DeviceFacts::current().model, DeviceFacts::readFromSystem().model);
    DeviceFacts fake;
    fake.brand = "Apple";
    fake.model = "iPhone12,1";
    fake.preferredLanguages = {"zh-Hans-CN"};
    DeviceFacts::setCurrent(fake);
    EXPECT_EQ(DeviceFacts::current().brand, "Apple");
    EXPECT_EQ(DeviceFacts::current().model, "iPhone12,1");
    DeviceFacts::resetCurrent();
    EXPECT_EQ(DeviceFacts::current().model, DeviceFacts::readFromSystem().model);
}

TEST(DeviceFacts, ResidentMemoryIsReported) {
    const std::uint64_t resident = residentMemoryBytes();
    EXPECT_GT(resident, 0u);
    EXPECT_LT(resident, DeviceFacts::readFromSystem().physicalMemoryBytes);
}

TEST(VendorIdentifier, IsAVersion4UuidKeptWithMode0600) {
    TemporaryDirectory directory;
    const std::string data = directory.path() + "/deep/data";  // made on first use
    // The nested path does not exist yet, so the call must create each missing folder before
    // writing its file.
    AppPaths::setDataDirectory(data);
    const std::string id = vendorIdentifier();
    // Upper-case hex in 8-4-4-4-12 groups, the version digit fixed at 4 and the variant digit one
    // of 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << id;
    EXPECT_EQ(vendorIdentifier(), id);

    const std::string file = data + "/vendor-identifier";
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::ifstream in(file);
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, id);
    // Clears the override so later tests do not use this folder once it is removed.
    AppPaths::reset();
}

TEST(VendorIdentifier, ReusesTheStoredOneAndDiffersPerInstallation) {
    TemporaryDirectory first;
    TemporaryDirectory second;
    {
        std::ofstream out(first.path() + "/vendor-identifier");
        out << "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0\n";
    }
    AppPaths::setDataDirectory(first.path());
    // A well-formed stored value is returned as it is.
    EXPECT_EQ(vendorIdentifier(), "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0");
    AppPaths::setDataDirectory(second.path());
    const std::string other = vendorIdentifier();
    EXPECT_NE(other, "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0");
    // 36 characters: 32 hex digits and four hyphens; the second folder gets a value of its own.
    EXPECT_EQ(other.size(), 36u);
    AppPaths::reset();
}

TEST(VendorIdentifier, ReplacesAGarbledFile) {
    TemporaryDirectory directory;
    {
        std::ofstream out(directory.path() + "/vendor-identifier");
        out << "not a uuid\n";
    }
    AppPaths::setDataDirectory(directory.path());
    // Content that is not a UUID is replaced and the new value written back over it.
    const std::string id = vendorIdentifier();
    EXPECT_EQ(id.size(), 36u);
    std::ifstream in(directory.path() + "/vendor-identifier");
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, id);
    AppPaths::reset();
}
