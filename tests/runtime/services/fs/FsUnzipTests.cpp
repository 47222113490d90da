/*
 * Tests fs.unzipFile from script. The fixture writes zips under the user root, runs unzipFile with
 * a recorder callback and waits for its single log line, which is "u:ok" or "u:error:" followed by
 * a numeric code. filesOnDisk lists every regular file in the scratch tree, so a test can show
 * that a refused archive wrote nothing, inside or outside the work directory.
 */
#include "tests/runtime/services/fs/FsTestSupport.h"

namespace tavix::test {
namespace {

class FsUnzipTest : public FsTest {
protected:
    // Writes a zip under the user root and returns its script path.
    std::string zip(const std::string& name, const std::vector<testing::ZipItem>& items) {
        // The user folder may not exist yet in a fresh work directory.
        std::filesystem::create_directories(file("user"));
        testing::makeZip(file("user/" + name), items);
        return "user://user/" + name;
    }
    std::string unzip(const std::string& zipPath, const std::string& target) {
        eval("fs.unzipFile('" + zipPath + "', '" + target + "', rec('u'))");
        // Waits for one new log line, which is the outcome of this unzip.
        return logged(1);
    }
    // Every regular file under the work directory, relative to it.
    std::vector<std::string> filesOnDisk() {
        std::vector<std::string> found;
        // Walks the whole scratch directory, not only work/, so paths carry a "work/" prefix and
        // files written beside the work directory show up too. Sorting makes two lists comparable.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
            if (entry.is_regular_file()) {
                found.push_back(std::filesystem::relative(entry.path(), scratch.path()).string());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(FsUnzipTest, ExtractsEveryFileOfAPackageIntoAUserFolder) {
    const std::string package = zip("game.zip", {{"res/", ""},
                                                 {"res/img/a.png", "png bytes"},
                                                 {"res/b.json", "{\"b\":1}", false},
                                                 {"empty.txt", ""},
                                                 {"top.txt", std::string(100000, 'x')}});
    // The target folder is made first, because a missing target is refused with code 1.
    std::filesystem::create_directories(file("user/out"));
    EXPECT_EQ(unzip(package, "user://user/out"), "u:ok");
    EXPECT_EQ(testing::readWhole(file("user/out/res/img/a.png")), "png bytes");
    EXPECT_EQ(testing::readWhole(file("user/out/res/b.json")), "{\"b\":1}");
    EXPECT_EQ(testing::readWhole(file("user/out/empty.txt")), "");
    EXPECT_EQ(testing::readWhole(file("user/out/top.txt")).size(), 100000u);
}

TEST_F(FsUnzipTest, RefusesWhatItCannotDoWithAnErrorCode) {
    const std::string package = zip("ok.zip", {{"a.txt", "a"}});
    std::filesystem::create_directories(file("user/out"));
    write("user/broken.zip", "PK\3\4 this is no zip at all");
    write("cache/in-cache.zip", testing::readWhole(file("user/ok.zip")));
    std::filesystem::create_directories(file("cache/folder"));
    struct Case {
        const char* name;
        std::string zipPath;
        std::string target;
        const char* expected;
    };
    // The codes these cases pin: 1 for a missing zip or target, 6 for a target in the cache or
    // outside the roots, and 8 for bytes that are not a zip. A zip can still be read from the
    // cache root, and a target with a trailing slash is accepted.
    const Case cases[] = {
        {"missing zip", "user://user/none.zip", "user://user/out", "u:error:1"},
        {"target in cache", package, "user://cache/folder", "u:error:6"},
        {"target outside the roots", package, "../../escape", "u:error:6"},
        {"missing target", package, "user://user/none", "u:error:1"},
        {"not a zip", "user://user/broken.zip", "user://user/out", "u:error:8"},
        {"zip from the cache root", "user://cache/in-cache.zip", "user://user/out/", "u:ok"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unzip(c.zipPath, c.target), c.expected) << c.name;
    }
}

TEST_F(FsUnzipTest, EntriesThatWouldLeaveTheTargetFailTheWholeTaskBeforeAnythingIsWritten) {
    std::filesystem::create_directories(file("user/out"));
    const std::vector<std::string> before = filesOnDisk();
    // fine.txt comes first in each zip, so an unchanged file list shows every entry was checked
    // before any was written.
    for (const char* evil :
         {"../escaped.txt", "a/../../escaped.txt", "/tmp/absolute-escape.txt", "..", "x/../.."}) {
        const std::string package = zip("evil.zip", {{"fine.txt", "ok"}, {evil, "evil"}});
        std::vector<std::string> expected = before;
        // The only new file allowed is the zip itself, named relative to the scratch directory.
        expected.push_back("work/user/evil.zip");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(unzip(package, "user://user/out"), "u:error:6") << evil;
        EXPECT_EQ(filesOnDisk(), expected) << evil;
        // Removing the zip lets the next pass expect the same list as before.
        std::filesystem::remove(file("user/evil.zip"));
    }
    // An absolute entry must not be written at its own path either.
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute-escape.txt"));
}

}  // namespace
}  // namespace tavix::test
