#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/support/HostileServer.h"
#include "tests/tools/tavix-app/AppProcess.h"
#include "tools/tavix-demo-servers/DemoServers.h"

// Last: its macros (Success, None, Status ...) would change the headers above.
#include <X11/Xlib.h>

#include "tests/tools/tavix-app/XWindowClose.h"

namespace {

using apptest::AppProcess;
using testsupport::askToClose;
using testsupport::destroyWindow;
using testsupport::findWindow;
using testsupport::WindowManager;

// Closing the app's window (on a virtual X display) ends it with status 0, with the channel SDK
// started and the login window open, and with the unreachable-server alert up; so does another X
// client destroying the window (the app went on running without one), also when a window manager
// framed the window (the toolkit's own destroy then waited for an unmap notice that never came).
TEST(TavixAppWindow, ClosingTheWindowEndsTheAppWithStatusZero) {
    tavix::demo::DemoServers servers;
    std::string error;
    ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
    tavix::test::HostileServer hostile(tavix::test::HostileServer::Fault::Reset);
    ASSERT_TRUE(hostile.start());
    const tavix::demo::DemoOrigins origins = servers.origins();
    struct Case {
        const char* name;
        std::string operatorServer;
        const char* shown;
        void (*end)(Display*, ::Window);
        bool windowManager;
    };
    const Case cases[] = {
        {"login window", origins.operatorServer, "The operator's server knows the game", askToClose, false},
        {"unreachable-server alert", hostile.origin(), "showing \"无法连接服务器\"", askToClose, false},
        {"login window destroyed", origins.operatorServer, "The operator's server knows the game", destroyWindow,
         false},
        {"framed login window destroyed", origins.operatorServer, "The operator's server knows the game",
         destroyWindow, true},
    };
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display) << "no X display";
    std::optional<WindowManager> windowManager;
    for (const Case& c : cases) {
        if (c.windowManager && !windowManager) {
            windowManager.emplace(display.get(), DisplayString(display.get()));
            ASSERT_TRUE(windowManager->ready()) << "openbox did not start (scripts/install-packages installs it)";
        }
        AppProcess app({"--allow-http", "--start-page", origins.startPage, "--operator-server", c.operatorServer,
                        "--platform-server", origins.platformServer, "--channel-server", origins.channelServer},
                       AppProcess::Window::OnTheDisplay);
        ASSERT_TRUE(app.waitForLine(c.shown)) << c.name << "\n" << app.log();
        ::Window window = 0;
        ASSERT_TRUE(app.waitFor([&] { return (window = findWindow(display.get(), DefaultRootWindow(display.get()), "Tavix")) != 0; }, 10))
            << c.name;
        c.end(display.get(), window);
        EXPECT_TRUE(app.waitFor([&] { return !app.alive(); }, 10)) << c.name;
        EXPECT_EQ(app.exitCode(), 0) << c.name << "\n" << app.log();
    }
}

}  // namespace
