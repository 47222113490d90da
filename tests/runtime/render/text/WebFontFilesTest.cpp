// Web font files live in a folder per process, which a later start removes once its process has
// ended, and never while it runs.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "runtime/render/text/WebFontFiles.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using tavix::WebFontFiles;

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A lock file held as a running process holds its own (flock locks of two opens conflict).
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~HeldLock() { ::close(m_fd); }
    bool lock() { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

}  // namespace

TEST(WebFontFiles, StartRemovesWhatEndedProcessesLeftAndKeepsRunningOnes) {
    testsupport::ScratchDirectory root("webfonts-sweep");
    const std::string fonts = root.path() + "/webfonts/";
    // Left by processes that ended: the flat layout of older versions, a folder whose lock file
    // nobody holds, a folder without a lock file, a lock file alone.
    root.write("webfonts/00ab-12.font", "old");
    root.write("webfonts/00ab-12.font.part", "half");
    root.write("webfonts/10-dead/00cd-4.font", "font");
    root.write("webfonts/10-dead.lock", "");
    root.write("webfonts/11-orphan/00ef-4.font", "font");
    root.write("webfonts/12-alone.lock", "");
    // Another process that runs: its lock is held.
    root.write("webfonts/13-live/0011-4.font", "font");
    HeldLock live(fonts + "13-live.lock");
    ASSERT_TRUE(live.lock());

    // A child that made its folder and was killed: no exit handler removed anything.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string folder = WebFontFiles::folderFor(root.path());
        std::ofstream out(folder + "font");
        out << "font";
        out.close();
        ::_exit(folder.empty() || !out ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string childName = std::to_string(child) + "-";
    bool childLeftItsFolder = false;
    for (const std::string& name : entriesOf(fonts)) {
        childLeftItsFolder = childLeftItsFolder || name.rfind(childName, 0) == 0;
    }
    ASSERT_TRUE(childLeftItsFolder);

    // This process starts: its first folder sweeps first.
    const std::string own = WebFontFiles::folderFor(root.path());
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.rfind(fonts, 0), 0u) << own;
    EXPECT_EQ(own.back(), '/');
    EXPECT_EQ(WebFontFiles::folderFor(root.path()), own);
    std::ofstream(own + "kept.font") << "font";

    const std::string ownName = own.substr(fonts.size(), own.size() - fonts.size() - 1);
    EXPECT_EQ(entriesOf(fonts), (std::set<std::string>{"13-live", "13-live.lock", ownName, ownName + ".lock"}));
    // A later sweep (a reload) leaves both running processes' files alone.
    WebFontFiles::sweep(root.path());
    EXPECT_TRUE(std::filesystem::exists(own + "kept.font"));
    EXPECT_TRUE(std::filesystem::exists(fonts + "13-live/0011-4.font"));
}

TEST(WebFontFiles, NoRootNoFolder) {
    EXPECT_EQ(WebFontFiles::folderFor(""), "");
    WebFontFiles::sweep("");
    testsupport::ScratchDirectory root("webfonts-none");
    // Nothing there yet: a sweep makes nothing.
    WebFontFiles::sweep(root.path());
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/webfonts"));
}
