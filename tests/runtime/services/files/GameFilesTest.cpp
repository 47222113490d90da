/*
 * Tests GameFiles reads and changes (write, append, makeDirectories, remove and rename) under the
 * same confinement as GameFileAccess. A link is followed only when the path ends up inside the
 * work directory or the game folder. SetUp plants absolute and relative links that lead out, stay
 * in, cross from one root into the other, and one that loops. outsideTree snapshots the outside
 * folder so a test can show that a refused change touched nothing there. Each test runs with the
 * kernel lookup on and off; TearDown restores it, the game folder and the shared FileSystem.
 */
#include "runtime/services/files/GameFiles.h"

#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/GameFileAccess.h"
#include "tests/runtime/services/files/ZipMaker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>

namespace tavix {
namespace {

using testing::TempDir;
using testing::writeWhole;

std::string contentOf(const std::optional<ByteBuffer>& bytes) {
    // A missing buffer reads as empty text, the same as a refused path.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string();
}

// Two roots (a work directory and a game folder), a folder beside them, and links planted inside
// the roots: some lead out, some stay in, one leads from one root into the other.
class GameFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"work/sub", "work/in", "game", "outside/dir"}) {
            std::filesystem::create_directories(at(dir));
        }
        writeWhole(at("work/a.txt"), "work");
        writeWhole(at("work/in/f.txt"), "in");
        writeWhole(at("game/g.txt"), "game");
        writeWhole(at("outside/secret.txt"), "secret");
        writeWhole(at("outside/dir/f.txt"), "out");
        // Targets are either absolute, built with at(), or relative to the link's folder;
        // work/in/up-out climbs two levels to base/outside, and work/loop names itself.
        const std::pair<std::string, const char*> links[] = {
            {at("outside/secret.txt"), "work/file-out"},
            {at("outside/dir"), "work/dir-out"},
            {"../outside/dir", "work/rel-out"},
            {"../../outside", "work/in/up-out"},
            {"sub", "work/rel-in"},
            {"../work/in", "work/up-in"},
            {at("work/in"), "game/to-work"},
            {"loop", "work/loop"},
        };
        for (const auto& [target, name] : links) {
            ASSERT_EQ(::symlink(target.c_str(), at(name).c_str()), 0) << name;
        }
        FileSystem::shared().setWorkDirectory(at("work/"));
        GameFileAccess::setGameFolder(at("game"));
    }
    void TearDown() override {
        FileSystem::shared().reset();
        GameFileAccess::setGameFolder(std::string());
        setKernelBeneathLookup(true);
    }

    std::string at(const std::string& name) const { return base.path() + name; }

    // Every file and link beside the roots with its bytes or target, to see that nothing changed.
    std::map<std::string, std::string> outsideTree() const {
        std::map<std::string, std::string> tree;
        // recursive_directory_iterator does not follow links by default, so a link here is
        // recorded by its target text instead of being walked.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(at("outside"))) {
            const std::string name = entry.path().string();
            if (entry.is_symlink()) {
                // The prefix keeps a link distinct from a file that happens to hold the same text.
                tree[name] = "link:" + std::filesystem::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                std::ifstream file(name, std::ios::binary);
                tree[name] = std::string(std::istreambuf_iterator<char>(file), {});
            } else {
                tree[name] = "folder";
            }
        }
        return tree;
    }

    TempDir base;
};

TEST_F(GameFilesTest, ReadsFollowOnlyLinksThatStayInTheRoots) {
    struct Case {
        const char* name;
        const char* path;
        // The bytes read; empty when the path is refused, which looks like a missing file.
        const char* content;
    };
    // A path may pass through base on its way, as "game/../work/a.txt" and work/up-in do, as long
    // as it ends inside a root. rel-in resolves first, so "rel-in/.." is sub/.. and lands back in
    // work.
    const Case cases[] = {
        {"plain file", "work/a.txt", "work"},
        {"file of the other root", "game/g.txt", "game"},
        {"dot dot inside", "work/sub/../a.txt", "work"},
        {"dot dot from one root into the other", "game/../work/a.txt", "work"},
        {"relative link inside", "work/rel-in/../a.txt", "work"},
        {"relative link out and back in", "work/up-in/f.txt", "in"},
        {"absolute link into the other root", "game/to-work/f.txt", "in"},
        {"dot dot out", "work/../outside/secret.txt", ""},
        {"dot dot out from a folder", "work/in/../../outside/secret.txt", ""},
        {"link to a file out", "work/file-out", ""},
        {"through a linked folder out", "work/dir-out/f.txt", ""},
        {"through a relative link out", "work/rel-out/f.txt", ""},
        {"relative link climbing out from a folder", "work/in/up-out/secret.txt", ""},
        {"the other root's link out", "game/to-work/up-out/secret.txt", ""},
        {"missing", "work/none.txt", ""},
    };
    for (bool kernel : {true, false}) {
        setKernelBeneathLookup(kernel);
        for (const Case& c : cases) {
            const std::string label = std::string(c.name) + (kernel ? " (kernel)" : " (walk)");
            // Cleared first so the check below sees the errno this read leaves, not one from an
            // earlier case.
            errno = 0;
            std::optional<ByteBuffer> bytes = GameFiles::read(at(c.path));
            EXPECT_EQ(contentOf(bytes), c.content) << label;
            if (!bytes) {
                // A refused path fails with ENOENT, exactly like a missing file, so the two cannot
                // be told apart.
                EXPECT_EQ(errno, ENOENT) << label;
            }
        }
        // A self-link and a folder only need to fail; their errno is not checked.
        EXPECT_FALSE(GameFiles::read(at("work/loop"))) << "a link to itself";
        EXPECT_FALSE(GameFiles::read(at("work/in"))) << "a folder is not read";
    }
}

TEST_F(GameFilesTest, ChangesThroughLinksOutTouchNothingOutside) {
    const std::map<std::string, std::string> before = outsideTree();
    using Change = std::function<bool()>;
    struct Case {
        const char* name;
        Change change;
    };
    const Case refused[] = {
        {"write through a linked folder", [&] { return GameFiles::write(at("work/dir-out/f.txt"), "x", 1); }},
        {"write a new file there", [&] { return GameFiles::write(at("work/rel-out/new.txt"), "x", 1); }},
        {"write through a link to a file", [&] { return GameFiles::write(at("work/file-out"), "x", 1); }},
        {"append through a linked folder",
         [&] { return GameFiles::append(at("work/dir-out/f.txt"), "x", 1); }},
        {"make folders there", [&] { return GameFiles::makeDirectories(at("work/dir-out/m/n")); }},
        {"make folders climbing out",
         [&] { return GameFiles::makeDirectories(at("work/sub/../../outside/m")); }},
        {"remove there", [&] { return GameFiles::remove(at("work/dir-out/f.txt"), false); }},
        {"remove climbing out", [&] { return GameFiles::remove(at("work/in/up-out/secret.txt"), false); }},
        {"rename from there",
         [&] { return GameFiles::rename(at("work/dir-out/f.txt"), at("work/got.txt")); }},
        {"rename into there", [&] { return GameFiles::rename(at("work/a.txt"), at("work/rel-out/a.txt")); }},
        {"remove a root", [&] { return GameFiles::remove(at("work"), true); }},
    };
    // Order matters: append extends the file just written, and the rename then moves it to
    // game/w.txt, read as "wv" below. makeDirectories through rel-in creates work/sub/k.
    const Case allowed[] = {
        {"write", [&] { return GameFiles::write(at("work/sub/w.txt"), "w", 1); }},
        {"append", [&] { return GameFiles::append(at("work/sub/w.txt"), "v", 1); }},
        {"make folders", [&] { return GameFiles::makeDirectories(at("work/sub/m/n/")); }},
        {"make folders through a link inside",
         [&] { return GameFiles::makeDirectories(at("work/rel-in/k")); }},
        {"rename across the roots",
         [&] { return GameFiles::rename(at("work/sub/w.txt"), at("game/w.txt")); }},
        // The links are removed themselves; what they lead to stays.
        {"remove a link out", [&] { return GameFiles::remove(at("work/file-out"), false); }},
        {"remove a linked folder out", [&] { return GameFiles::remove(at("work/dir-out"), true); }},
        {"remove a folder holding a link out", [&] { return GameFiles::remove(at("work/in"), true); }},
    };
    // Refused changes run under both lookup modes, but the allowed ones run once afterwards, since
    // they alter the tree and could not succeed a second time.
    for (bool kernel : {true, false}) {
        setKernelBeneathLookup(kernel);
        for (const Case& c : refused) {
            EXPECT_FALSE(c.change()) << c.name << (kernel ? " (kernel)" : " (walk)");
        }
    }
    for (const Case& c : allowed) {
        EXPECT_TRUE(c.change()) << c.name;
    }
    EXPECT_EQ(contentOf(GameFiles::read(at("game/w.txt"))), "wv");
    EXPECT_TRUE(GameFiles::isDirectory(at("work/sub/m/n")));
    EXPECT_TRUE(GameFiles::isDirectory(at("work/sub/k")));
    // symlink_status inspects the link itself, proving dir-out was removed rather than left
    // dangling.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(at("work/dir-out"))));
    // Every refused change and every allowed removal of a link left the outside files and links
    // exactly as they were.
    EXPECT_EQ(outsideTree(), before);
}

// Another process turns a link inside the work directory between a folder inside and one outside
// while the game reads and writes through it: whatever succeeds happens inside.
TEST_F(GameFilesTest, ALinkSwappedWhileOpeningNeverLeadsOut) {
    const std::map<std::string, std::string> before = outsideTree();
    // The link is there from the start, or the game's mkdir would make a folder of that name.
    ASSERT_EQ(::symlink("in", at("work/swing").c_str()), 0);
    for (bool kernel : {true, false}) {
        setKernelBeneathLookup(kernel);
        std::atomic<bool> done{false};
        // Each swap makes a new link under a spare name and renames it over work/swing, so the
        // path always names a link to one side or the other.
        std::thread swapper([&] {
            const std::string spare = at("work/swing-next");
            // Bounded: stops when the game side is done, or after this many swaps.
            for (int n = 0; n < 10'000'000 && !done; ++n) {
                // Even swaps point at "in", relative and so inside work; odd swaps point at
                // outside/dir.
                const std::string target = n % 2 == 0 ? "in" : at("outside/dir");
                ::unlink(spare.c_str());
                if (::symlink(target.c_str(), spare.c_str()) == 0) {
                    ::rename(spare.c_str(), at("work/swing").c_str());
                }
            }
        });
        // Until both sides of the link were met a good many times, within a bound.
        int reads = 0;
        int refusals = 0;
        for (int n = 0; n < 200'000 && (reads < 100 || refusals < 100); ++n) {
            std::optional<ByteBuffer> bytes = GameFiles::read(at("work/swing/f.txt"));
            if (bytes) {
                ++reads;
                // A successful read must have come through work/in, since the outside copy holds
                // "out".
                ASSERT_EQ(contentOf(bytes), "in") << n;
            } else {
                ++refusals;
            }
            // Results here are ignored, since each call may be refused or may fail because the
            // link moved between steps; only the outside tree is checked afterwards.
            GameFiles::write(at("work/swing/w.txt"), "w", 1);
            GameFiles::makeDirectories(at("work/swing/m"));
            GameFiles::rename(at("work/swing/w.txt"), at("work/swing/v.txt"));
            GameFiles::remove(at("work/swing/v.txt"), false);
            GameFiles::remove(at("work/swing/m"), true);
        }
        // Stops the swapper before the join; otherwise it would keep swapping until its bound.
        done = true;
        swapper.join();
        // Both counts reaching 100 show that the link really was met pointing each way.
        EXPECT_GE(reads, 100) << (kernel ? "kernel" : "walk");
        EXPECT_GE(refusals, 100) << (kernel ? "kernel" : "walk");
        EXPECT_EQ(outsideTree(), before) << (kernel ? "kernel" : "walk");
    }
}

}  // namespace
}  // namespace tavix
