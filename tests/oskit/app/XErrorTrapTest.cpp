// X errors of a connection of ours reach that connection's owner, on a private Xvfb, while another
// handler (SDL's, in the programs) is the process's and stays so.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "oskit/app/PresentThread.h"
#include "oskit/app/XErrorTrap.h"
#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "tests/oskit/app/TestSupport.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

// A window id no client has made.
constexpr Window kNoWindow = 0x3ffffe;

// The process's handler in the programs is SDL's: these count what reaches them instead.
std::atomic<int> g_processHandlerErrors{0};
std::atomic<int> g_swappedInErrors{0};

int processHandler(Display*, XErrorEvent*) {
    ++g_processHandlerErrors;
    return 0;
}

int swappedInHandler(Display*, XErrorEvent*) {
    ++g_swappedInErrors;
    return 0;
}

class XErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (xvfb.display().empty()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        g_processHandlerErrors = 0;
        g_swappedInErrors = 0;
        previous = XSetErrorHandler(processHandler);
    }
    void TearDown() override {
        if (!xvfb.display().empty()) {
            XSetErrorHandler(previous);
        }
    }

    // The handler that is the process's now (read by swapping it out and back).
    static XErrorHandler currentHandler() {
        const XErrorHandler current = XSetErrorHandler(processHandler);
        XSetErrorHandler(current);
        return current;
    }

    oskit::apptest::Xvfb xvfb;
    XErrorHandler previous = nullptr;
};

struct Connection {
    explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str())) {}
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
    Display* display;
};

}  // namespace

// Errors of the trapped connection's requests, whether read by a round trip, by a request that
// waits for its reply or with the events, are the trap's; errors of requests sent before the trap
// and of other connections go to the process's handler as before.
TEST_F(XErrorTrapTest, ErrorsOfTheTrappedRequestsAreTheTrapsAndNoOtherErrorIs) {
    Connection trapped(xvfb.display());
    Connection other(xvfb.display());
    ASSERT_TRUE(trapped.display && other.display);

    XMapWindow(trapped.display, kNoWindow);  // before the trap: not its error
    XFlush(trapped.display);
    {
        oskit::XErrorTrap trap(trapped.display);
        XMapWindow(trapped.display, kNoWindow);
        XSync(trapped.display, False);
        XWindowAttributes attributes;
        EXPECT_EQ(XGetWindowAttributes(trapped.display, kNoWindow, &attributes), 0);
        XUnmapWindow(trapped.display, kNoWindow);
        XFlush(trapped.display);
        for (int i = 0; i < 500 && trap.count() < 3; ++i) {
            while (XPending(trapped.display) > 0) {
                XEvent event;
                XNextEvent(trapped.display, &event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XMapWindow(other.display, kNoWindow);
        XSync(other.display, False);

        std::size_t count = 0;
        const std::vector<oskit::XErrorTrap::Error> errors = trap.take(&count);
        EXPECT_EQ(count, 3u);
        ASSERT_EQ(errors.size(), 3u);
        const int requests[] = {X_MapWindow, X_GetWindowAttributes, X_UnmapWindow};
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].code, BadWindow) << i;
            EXPECT_EQ(errors[i].request, requests[i]) << i;
            EXPECT_EQ(errors[i].resource, kNoWindow) << i;
        }
        EXPECT_LT(errors[0].serial, errors[1].serial);
        EXPECT_EQ(trap.count(), 0u) << "taken";
    }
    XMapWindow(trapped.display, kNoWindow);  // after the trap: not its error
    XSync(trapped.display, False);
    EXPECT_EQ(g_processHandlerErrors.load(), 3) << "before the trap, the other connection's, after the trap";
    EXPECT_EQ(currentHandler(), &processHandler);
}

// A filtered trap takes only the errors it names: an error naming another resource, or its
// resource with another code, goes to the process's handler as before, until the filter changes.
TEST_F(XErrorTrapTest, AFilteredTrapTakesOnlyTheErrorsItNames) {
    Connection trapped(xvfb.display());
    ASSERT_TRUE(trapped.display);
    constexpr Window kOtherWindow = kNoWindow - 1;
    oskit::XErrorTrap trap(trapped.display, oskit::XErrorTrap::Filter{kNoWindow, {BadDrawable}});
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // BadDrawable naming the window: the trap's.
    EXPECT_EQ(XGetGeometry(trapped.display, kNoWindow, &root, &x, &y, &width, &height, &border, &depth), 0);
    // BadDrawable naming another window, and BadWindow naming this one: not the trap's.
    EXPECT_EQ(XGetGeometry(trapped.display, kOtherWindow, &root, &x, &y, &width, &height, &border, &depth), 0);
    XMapWindow(trapped.display, kNoWindow);
    XSync(trapped.display, False);
    std::size_t count = 0;
    const std::vector<oskit::XErrorTrap::Error> errors = trap.take(&count);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].request, X_GetGeometry);
    EXPECT_EQ(errors[0].resource, kNoWindow);
    EXPECT_EQ(g_processHandlerErrors.load(), 2);

    // Widened to every code naming the window: its BadWindow is the trap's now.
    trap.setFilter({kNoWindow, {}});
    XMapWindow(trapped.display, kNoWindow);
    XSync(trapped.display, False);
    EXPECT_EQ(trap.count(), 1u);
    EXPECT_EQ(g_processHandlerErrors.load(), 2);
}

// A thread's trapped errors while the main thread swaps the process's handler in and out, as SDL
// does around its own checks: every error reaches the trap, none either handler, and the handler
// that was in stays in.
TEST_F(XErrorTrapTest, ErrorsReachTheTrapWhileAnotherThreadSwapsTheProcessHandler) {
    Connection trapped(xvfb.display());
    Connection sdl(xvfb.display());
    ASSERT_TRUE(trapped.display && sdl.display);
    constexpr int kErrors = 300;
    std::atomic<bool> done{false};
    std::size_t caught = 0;
    std::thread thread([&] {
        oskit::XErrorTrap trap(trapped.display);
        for (int i = 0; i < kErrors; ++i) {
            XMapWindow(trapped.display, kNoWindow);
            XSync(trapped.display, False);
        }
        caught = trap.count();
        done = true;
    });
    while (!done) {
        const XErrorHandler before = XSetErrorHandler(swappedInHandler);
        XSync(sdl.display, False);
        XSetErrorHandler(before);
    }
    thread.join();
    EXPECT_EQ(caught, static_cast<std::size_t>(kErrors));
    EXPECT_EQ(g_swappedInErrors.load(), 0);
    EXPECT_EQ(g_processHandlerErrors.load(), 0);
    EXPECT_EQ(currentHandler(), &processHandler);
}

// The present thread's puts to a window another client destroyed fail on its own connection: the
// thread counts them, and the process's handler neither sees them nor is swapped.
TEST_F(XErrorTrapTest, PresentThreadNotesItsConnectionsErrorsAndLeavesTheProcessHandler) {
    oskit::apptest::ScopedEnvironment software("LIBGL_ALWAYS_SOFTWARE", "1");
    Connection owner(xvfb.display());
    ASSERT_TRUE(owner.display);
    const Window window =
        XCreateSimpleWindow(owner.display, DefaultRootWindow(owner.display), 0, 0, 32, 32, 0, 0, 0);
    XMapWindow(owner.display, window);
    XSync(owner.display, False);

    auto display = oskit::gl::Display::openHeadless();
    oskit::gl::Context root(display);
    root.makeCurrent();
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 32, 32);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    auto presenter = oskit::PresentThread::start(root, xvfb.display(), window);
    ASSERT_TRUE(presenter) << "no present thread";

    const float colours[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    auto presentColour = [&](const float* colour) {
        glClearColor(colour[0], colour[1], colour[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(presenter->present(0, renderbuffer, 32, 32));
        EXPECT_TRUE(presenter->waitUntilShown());
    };
    presentColour(colours[0]);
    EXPECT_EQ(presenter->xErrorCount(), 0u);

    XDestroyWindow(owner.display, window);
    XSync(owner.display, False);
    presentColour(colours[1]);
    presentColour(colours[2]);
    EXPECT_GE(presenter->xErrorCount(), 1u);
    EXPECT_EQ(g_processHandlerErrors.load(), 0);
    EXPECT_EQ(currentHandler(), &processHandler);

    presenter.reset();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}
