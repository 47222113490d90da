#include "oskit/app/DesktopBrowser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "oskit/app/UrlOpener.h"
#include "oskit/gl/Display.h"
#include "tests/oskit/app/TestSupport.h"

namespace oskit {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A desktop of our own whose default handler for web links is a script that writes down each
// argument it got, one per line. GIO reads the folders' names from the environment at its first use
// and keeps them for the life of the process (a desktop changes what is in its folders, never
// where they are), so every test of a process uses the same folders, made once and removed when
// the process ends; each test starts with nothing opened.
class DesktopBrowserTest : public ::testing::Test {
protected:
    struct Desktop {
        Desktop() {
            const std::string script = folder.write("browser.sh",
                                                    "#!/bin/sh\n"
                                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " +
                                                        folder / "opened" + "; done\n");
            ::chmod(script.c_str(), 0755);
            folder.write("data/applications/tavix-test-browser.desktop",
                         "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + script +
                             " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
            folder.write("config/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/http=tavix-test-browser.desktop\n"
                         "x-scheme-handler/https=tavix-test-browser.desktop\n");
        }
        apptest::TemporaryDirectory folder{"tavix-browser"};
    };
    static const apptest::TemporaryDirectory& desktop() {
        static const Desktop made;
        return made.folder;
    }
    static void SetUpTestSuite() { s_environment = std::make_unique<Environment>(desktop()); }
    static void TearDownTestSuite() { s_environment.reset(); }

    void SetUp() override { std::filesystem::remove(desktop() / "opened"); }
    void TearDown() override { UrlOpener::shared().reset(); }

    // What the handler wrote, once it wrote `lines` lines (it runs as a process of its own).
    static std::string opened(std::size_t lines) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string text;
        do {
            text = readFile(desktop() / "opened");
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return text;
    }

private:
    struct Environment {
        explicit Environment(const apptest::TemporaryDirectory& folder)
            : data{"XDG_DATA_HOME", folder / "data"},
              dataDirs{"XDG_DATA_DIRS", folder / "none"},
              config{"XDG_CONFIG_HOME", folder / "config"},
              configDirs{"XDG_CONFIG_DIRS", folder / "none"} {}
        apptest::ScopedEnvironment data, dataDirs, config, configDirs;
    };
    static inline std::unique_ptr<Environment> s_environment;
};

TEST_F(DesktopBrowserTest, LinksOpenedInTheAppReachTheDesktopsBrowserWholeAndAsOneArgument) {
    UrlOpener::shared().setBrowser([](const std::string& link) { return DesktopBrowser::open(link); });
    const std::string url = "https://box.example/wap?u=alice&next=%2Fpay;touch /tmp/x $(id)";
    EXPECT_TRUE(UrlOpener::shared().openURL(url));
    EXPECT_EQ(opened(1), url + "\n");
}

TEST_F(DesktopBrowserTest, OtherSchemesAndUnsafeTextNeverReachTheHandler) {
    for (const std::string& url :
         std::vector<std::string>{"file:///etc/passwd", "javascript:alert(1)", "https://a.example/\nsecond",
                                  "-https://a.example", "https://" + std::string(70 * 1024, 'a')}) {
        EXPECT_FALSE(DesktopBrowser::open(url)) << url.substr(0, 40);
    }
    // The handler ran for none of them: the next link is the first it sees.
    ASSERT_TRUE(DesktopBrowser::open("http://127.0.0.1:9/after"));
    EXPECT_EQ(opened(1), "http://127.0.0.1:9/after\n");
}

// The fallback counts a link as opened only when xdg-open took it: one that found no browser
// (status 3, as on a machine without any) is a failure, never "opened". What xdg-open (or a
// browser it starts) prints, and the hand-over's own diagnostics, stay out of the default log.
TEST_F(DesktopBrowserTest, XdgOpenIsOpenedOnlyWhenItFoundABrowser) {
    struct Case {
        const char* name;
        int status;
        bool opened;
    } cases[] = {{"found", 0, true}, {"none", 3, false}, {"failed", 4, false}};
    std::vector<std::string> diagnostics;
    std::mutex diagnosticsMutex;
    DesktopBrowser::setDiagnostics([&](const std::string& line) {
        std::lock_guard lock(diagnosticsMutex);
        diagnostics.push_back(line);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::TemporaryDirectory bin{"tavix-xdg"};
        const std::string script =
            bin.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + desktop() / "opened" +
                                      "\necho browser chatter\necho browser chatter >&2\nexit " +
                                      std::to_string(c.status) + "\n");
        ::chmod(script.c_str(), 0755);
        apptest::ScopedEnvironment path{"PATH", bin.path() + ":/usr/bin:/bin"};
        std::filesystem::remove(desktop() / "opened");
        std::promise<bool> outcome;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        DesktopBrowser::openWithXdgOpen("https://a.example/x?y=1 z",
                                        [&](bool opened) { outcome.set_value(opened); });
        EXPECT_EQ(outcome.get_future().get(), c.opened);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(opened(1), "https://a.example/x?y=1 z\n");
        std::lock_guard lock(diagnosticsMutex);
        EXPECT_EQ(diagnostics.size(), c.opened ? 0u : 1u);
        diagnostics.clear();
    }
    DesktopBrowser::setDiagnostics(nullptr);
}

// The GL driver's options that threaded dispatch sets are this process's own: the browser a link
// starts, through the desktop's handler or xdg-open, does not get them.
TEST_F(DesktopBrowserTest, TheGLDriversOptionsStayInThisProcess) {
    // A fresh process: the request stays in the environment for the rest of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto handlersSeeNoOptions = [] {
        // A value the user gave stays the user's, and is passed on.
        std::string expected;
        for (const char* name : {"mesa_glthread", "MESA_DEBUG"}) {
            const char* given = std::getenv(name);
            expected += std::string(expected.empty() ? "" : " ") + (given ? given : "none");
        }
        expected += "\n";
        gl::Display::requestThreadedDispatch();
        const bool set = std::getenv("mesa_glthread") && std::getenv("MESA_DEBUG");
        const std::string record =
            "#!/bin/sh\nprintf '%s %s\\n' \"${mesa_glthread-none}\" \"${MESA_DEBUG-none}\" >> " +
            desktop() / "opened" + "\n";
        std::ofstream(desktop() / "browser.sh") << record;
        apptest::TemporaryDirectory bin{"tavix-xdg"};
        const std::string script = bin.write("xdg-open", record);
        ::chmod(script.c_str(), 0755);
        apptest::ScopedEnvironment path{"PATH", bin.path() + ":/usr/bin:/bin"};
        const bool handler = DesktopBrowser::open("https://a.example/");
        std::promise<bool> outcome;
        DesktopBrowser::openWithXdgOpen("https://a.example/",
                                        [&](bool opened) { outcome.set_value(opened); });
        const bool fallback = outcome.get_future().get();
        const std::string seen = opened(2);
        std::fprintf(stderr, "in this process %s; handlers saw:\n%s", set ? "set" : "unset", seen.c_str());
        return set && handler && fallback && seen == expected + expected;
    };
    EXPECT_EXIT(std::exit(handlersSeeNoOptions() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace oskit
