// A smoke test of the SDL window back end on a private Xvfb. Skipped when Xvfb is not installed
// or does not come up.

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "oskit/app/Application.h"
#include "oskit/app/Pasteboard.h"
#include "oskit/dispatch/RunLoop.h"
#include "tests/oskit/app/TestSupport.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise reach the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace oskit;

namespace {

class WindowedApplication : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        xvfb = std::make_unique<apptest::Xvfb>();
        if (xvfb->display().empty()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        display = std::make_unique<apptest::ScopedEnvironment>("DISPLAY", xvfb->display());
        wayland = std::make_unique<apptest::ScopedEnvironment>("WAYLAND_DISPLAY", std::nullopt);
        // No session bus: SDL's D-Bus use (screensaver, input methods) would otherwise try to
        // autolaunch one, and libdbus leaks on that path (seen under LeakSanitizer).
        bus = std::make_unique<apptest::ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", apptest::kNoBus);
    }

    // A window of `width` x `height` pixels run by `loop`.
    static ApplicationOptions windowOf(RunLoop& loop, int width, int height) {
        ApplicationOptions options;
        options.width = width;
        options.height = height;
        options.runLoop = &loop;
        return options;
    }

    // Runs the loop on real time until `done` or the deadline.
    template <typename Predicate>
    bool runUntil(RunLoop& loop, Predicate done, double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            loop.runOnce(0.01);
        }
        return true;
    }

    std::unique_ptr<apptest::Xvfb> xvfb;
    std::unique_ptr<apptest::ScopedEnvironment> display;
    std::unique_ptr<apptest::ScopedEnvironment> wayland;
    std::unique_ptr<apptest::ScopedEnvironment> bus;
};

}  // namespace

namespace {

// The colour the X server holds at (x, y) of the SDL window, as 0xRRGGBB: what the screen shows.
unsigned long serverPixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return ~0ul;
    }
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        return ~0ul;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

}  // namespace

// Through the window surface (a hardware driver's way) and through shared memory (a software GL's,
// and the choice when nothing is asked for here, where GL is llvmpipe): the frame arrives at the X
// server the right way up, and the frame sink reads the same picture.
TEST_F(WindowedApplication, DrawsPresentsAndReadsBackThroughEitherPresent) {
    struct Case {
        const char* choice;
        bool sharedMemory;
    };
    for (const Case& c : {Case{"gl", false}, Case{"shm", true}, Case{"", true}}) {
        SCOPED_TRACE(std::string("TAVIX_PRESENT=") + c.choice);
        apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string(c.choice));
        RunLoop loop;
        ApplicationOptions options;
        options.width = 64;
        options.height = 80;
        options.frames = 3;
        options.runLoop = &loop;
        Application app(options);
        EXPECT_FALSE(app.isHeadless());
        EXPECT_EQ(app.window().surface() == nullptr, c.sharedMemory);
        EXPECT_EQ(app.window().framebuffer() != 0, c.sharedMemory);
        EXPECT_EQ(app.window().pixelWidth(), 64);
        EXPECT_EQ(app.window().pixelHeight(), 80);
        EXPECT_EQ(app.recordingAlertPresenter(), nullptr);

        app.setFrameCallback([&](const FrameTick& tick) {
            if (!c.sharedMemory) {
                EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), app.window().surface()->handle());
            }
            EXPECT_EQ(tick.framebuffer, app.window().framebuffer());
            glClearColor(0.0f, 0.6f, 0.4f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The bottom 20 rows red (GL counts rows from the bottom).
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 64, 20);
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            return true;
        });
        gl::Image last;
        app.addFrameSink([&](const PresentedFrame& frame) { last = frame.image; });
        app.run();  // frames mode: returns after 3 presented frames
        EXPECT_EQ(app.presentedFrameCount(), 3u);
        ASSERT_EQ(last.width, 64);
        ASSERT_EQ(last.height, 80);
        const auto pixel = last.pixel(10, 30);
        EXPECT_NEAR(pixel[0], 0, 2);
        EXPECT_NEAR(pixel[1], 153, 2);
        EXPECT_NEAR(pixel[2], 102, 2);
        EXPECT_EQ(last.pixel(10, 70)[0], 255);
        auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
        EXPECT_EQ(serverPixel(window, 10, 30), 0x009966u);
        EXPECT_EQ(serverPixel(window, 10, 70), 0xFF0000u);
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    }
}

namespace {

struct Colour {
    float r, g, b;
    unsigned long shown;  // as the X server holds it, 0xRRGGBB
};

void fill(const Colour& colour) {
    glClearColor(colour.r, colour.g, colour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

// Through shared memory, a frame is read into one of two images while the server may still copy
// the other: each tick's window shows the last frame drawn, whether the frames between changed
// the picture or drew nothing. The odd width puts rows on both sides of a 16-byte boundary.
TEST_F(WindowedApplication, TheWindowShowsTheLastFrameDrawnThroughSharedMemory) {
    apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string("shm"));
    const Colour green{0.0f, 0.6f, 0.4f, 0x009966}, red{1, 0, 0, 0xFF0000}, blue{0, 0, 1, 0x0000FF},
        white{1, 1, 1, 0xFFFFFF};
    // Per tick: the colour drawn, or none (the frame is not drawn and not presented).
    const std::vector<const Colour*> script = {&green, nullptr, nullptr, &red, &blue, nullptr, &white, &green,
                                               &red, nullptr, &blue};
    RunLoop loop;
    ApplicationOptions options = windowOf(loop, 63, 45);
    Application app(options);
    ASSERT_NE(app.window().framebuffer(), 0u);
    auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
    size_t tick = 0;
    const Colour* lastDrawn = nullptr;
    app.setFrameCallback([&](const FrameTick&) {
        if (tick >= script.size()) {
            return false;
        }
        if (lastDrawn) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            EXPECT_EQ(serverPixel(window, 0, 0), lastDrawn->shown);
            EXPECT_EQ(serverPixel(window, 62, 44), lastDrawn->shown);
            EXPECT_EQ(serverPixel(window, 31, 21), lastDrawn->shown);  // a row that starts off a 16-byte boundary
        }
        const Colour* colour = script[tick++];
        if (colour) {
            fill(*colour);
            lastDrawn = colour;
        }
        return colour != nullptr;
    });
    app.start();
    ASSERT_TRUE(runUntil(loop, [&] { return tick >= script.size(); }));
    EXPECT_EQ(app.presentedFrameCount(), 7u);
    EXPECT_EQ(serverPixel(window, 31, 21), blue.shown);
    app.quit();
}

namespace {

// The window's whole picture as the X server holds it, 0xRRGGBB per pixel, top row first (empty
// when it cannot be read).
std::vector<unsigned long> serverPicture(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
        return {};
    }
    std::vector<unsigned long> picture;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return picture;
}

// Frames that the window shows, as seen from outside at each tick: each is one of the frames drawn,
// whole (never part of one and part of another), and none comes after a later one.
class ShownFrames {
public:
    // `picture` against the frames drawn so far, `expected(i)` being frame i's picture.
    template <typename Expected>
    void check(const std::vector<unsigned long>& picture, size_t drawn, Expected expected) {
        size_t match = m_last;
        while (match < drawn && picture != expected(match)) {
            ++match;
        }
        if (match == drawn) {
            // Nothing shown yet is the only other picture allowed, before the first frame arrives.
            EXPECT_FALSE(m_seenAny) << "a picture that is no frame drawn, or an earlier one than shown before";
            return;
        }
        m_seenAny = true;
        m_last = match;
    }
    size_t last() const { return m_last; }
    // From frame `first` on (a frame of a new size): until one arrives, the window may show anything.
    void restartAt(size_t first) {
        m_last = first;
        m_seenAny = false;
    }

private:
    size_t m_last = 0;
    bool m_seenAny = false;
};

}  // namespace

// Frames made back to back overlap: a frame is read and put while the next ones are drawn. Seen
// at every tick, the window shows a whole frame drawn, never an earlier one than before; once a
// frame draws nothing it shows the last one drawn, and so it does when the run ends. A frame sink
// reads each frame as drawn, while the window may still be reading it.
TEST_F(WindowedApplication, BackToBackFramesReachTheWindowWholeAndInOrderAndTheLastOneStays) {
    apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string("shm"));
    const Colour green{0.0f, 0.6f, 0.4f, 0x009966}, red{1, 0, 0, 0xFF0000}, blue{0, 0, 1, 0x0000FF},
        white{1, 1, 1, 0xFFFFFF}, black{0, 0, 0, 0x000000};
    const std::vector<const Colour*> script = {&green, &red, nullptr, &blue, &white, &black, &red, &green,
                                               nullptr, nullptr, &blue, &white, &green, &red, &black, &blue};
    RunLoop loop;
    ApplicationOptions options = windowOf(loop, 48, 36);
    options.frames = 13;  // back to back, until the thirteenth frame drawn
    // From the storages' own memory where the driver draws there, and through the driver's read-back.
    for (const char* fromMemory : {"1", "0"}) {
        SCOPED_TRACE(std::string("TAVIX_PRESENT_MEMORY=") + fromMemory);
        apptest::ScopedEnvironment memory("TAVIX_PRESENT_MEMORY", std::string(fromMemory));
        {
            Application app(options);
            auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
            size_t tick = 0;
            std::vector<const Colour*> drawn;
            bool lastTickDrew = false;
            ShownFrames shown;
            auto picture = [&](size_t i) { return std::vector<unsigned long>(48 * 36, drawn[i]->shown); };
            app.setFrameCallback([&](const FrameTick&) {
                SCOPED_TRACE("tick " + std::to_string(tick));
                shown.check(serverPicture(window, 48, 36), drawn.size(), picture);
                if (!drawn.empty() && !lastTickDrew) {
                    EXPECT_EQ(shown.last(), drawn.size() - 1) << "a frame that draws nothing shows the last one";
                }
                EXPECT_FALSE(app.window().colorStorageBusy(app.window().shownColorStorage()))
                    << "the frame is drawn where the window still reads the one before";
                const Colour* colour = tick < script.size() ? script[tick] : nullptr;
                ++tick;
                lastTickDrew = colour != nullptr;
                if (colour) {
                    fill(*colour);
                    drawn.push_back(colour);
                }
                return lastTickDrew;
            });
            std::vector<unsigned long> sunk;
            app.addFrameSink([&](const PresentedFrame& frame) {
                const auto pixel = frame.image.pixel(47, 35);
                sunk.push_back((static_cast<unsigned long>(pixel[0]) << 16) | (pixel[1] << 8) | pixel[2]);
            });
            app.run();
            EXPECT_EQ(tick, script.size());
            ASSERT_EQ(drawn.size(), 13u);
            EXPECT_EQ(serverPicture(window, 48, 36), picture(12)) << "the last frame stays";
            ASSERT_EQ(sunk.size(), drawn.size());
            for (size_t i = 0; i < drawn.size(); ++i) {
                EXPECT_EQ(sunk[i], drawn[i]->shown) << "frame " << i;
            }
        }
    }

    // Drawn back to back into the shown storage (a game that keeps its picture): the frame waiting
    // in it is on the window before anything is drawn over it.
    options.frames = 2;
    Application app(options);
    auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
    int tick = 0;
    unsigned long shownWhenLent = 0;
    app.setFrameCallback(
        [&](const FrameTick&) {
        const GLuint storage = app.window().colorStorage(app.window().shownColorStorage());
        if (tick++ == 1) {
            shownWhenLent = serverPixel(window, 24, 18);
        }
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, storage);
        fill(tick == 1 ? red : green);
        glDeleteFramebuffers(1, &framebuffer);
        return true;
        },
        Application::FrameDrawing::ThroughWindowStorage);
    app.run();
    EXPECT_EQ(shownWhenLent, red.shown);
    EXPECT_EQ(serverPixel(window, 24, 18), green.shown);
}

// Back to back, a frame that only draws the lower half of the window keeps the rest of the last
// picture, and the application's overlay is drawn over every frame, while the window may still be
// reading the frame before. Every picture the window shows is one of those frames, whole and in
// order, through a resize made while frames are on their way too.
TEST_F(WindowedApplication, AKeptPictureAndTheOverlayAreOnEveryFrameShownBackToBackThroughAResize) {
    apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string("shm"));
    const std::vector<Colour> colours = {{0.0f, 0.6f, 0.4f, 0x009966}, {1, 0, 0, 0xFF0000}, {0, 0, 1, 0x0000FF},
                                         {0, 0, 0, 0x000000}, {1, 1, 0, 0xFFFF00}};
    struct Square : FrameOverlay {
        void drawOverlay(const FrameTick& tick) override {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, tick.pixelHeight - 4, 4, 4);
            fill({1, 0, 1, 0xFF00FF});
            glDisable(GL_SCISSOR_TEST);
        }
    } square;
    RunLoop loop;
    Application app(windowOf(loop, 40, 30));
    app.setOverlay(&square);
    auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
    struct Drawn {
        int width, height;
        unsigned long lower;
    };
    std::vector<Drawn> drawn;
    // Frame i: white above, its colour in the lower half, the overlay's square at the top left.
    auto picture = [&](size_t i) {
        const Drawn& frame = drawn[i];
        std::vector<unsigned long> pixels(static_cast<size_t>(frame.width * frame.height), 0xFFFFFF);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const size_t at = static_cast<size_t>(y * frame.width + x);
                if (x < 4 && y < 4) {
                    pixels[at] = 0xFF00FF;
                } else if (y >= frame.height - frame.height / 2) {
                    pixels[at] = frame.lower;
                }
            }
        }
        return pixels;
    };
    ShownFrames shown;
    int resized = 0;
    app.addObserver(AppNotification::DidResize, [&] { ++resized; });
    size_t tick = 0;
    app.setFrameCallback([&](const FrameTick& frame) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        const bool newSize = !drawn.empty() && drawn.back().width != frame.pixelWidth;
        if (newSize) {
            shown.restartAt(drawn.size());
        } else if (!drawn.empty()) {
            shown.check(serverPicture(window, frame.pixelWidth, frame.pixelHeight), drawn.size(), picture);
        }
        EXPECT_FALSE(app.window().colorStorageBusy(app.window().shownColorStorage()))
            << "the frame is drawn where the window still reads the one before";
        if (tick++ == 0 || newSize) {
            fill({1, 1, 1, 0xFFFFFF});  // a new picture, and one after the resize
        }
        const Colour& colour = colours[tick % colours.size()];
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, frame.pixelWidth, frame.pixelHeight / 2);
        fill(colour);
        glDisable(GL_SCISSOR_TEST);
        drawn.push_back({frame.pixelWidth, frame.pixelHeight, colour.shown});
        if (tick == 6) {
            app.resizeWindow(50, 24);
        }
        return true;
    });
    app.frameClock().setPacing(FrameClock::Pacing::AsFastAsPossible);
    app.start();
    ASSERT_TRUE(runUntil(loop, [&] { return resized > 0 && tick > 20; }));
    app.quit();
    ASSERT_EQ(drawn.back().width, 50);
    EXPECT_EQ(serverPicture(window, 50, 24), picture(drawn.size() - 1)) << "the last frame stays";
    EXPECT_GT(shown.last(), 6u) << "frames drawn after the resize were seen";
}

// The server keeps no pixels of a window that is hidden: shown again, it gets the last frame back
// without the game drawing another.
TEST_F(WindowedApplication, AWindowShownAgainGetsItsLastFrameBack) {
    apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string("shm"));
    RunLoop loop;
    ApplicationOptions options = windowOf(loop, 40, 30);
    Application app(options);
    bool drawn = false;
    app.setFrameCallback([&](const FrameTick&) {
        if (drawn) {
            return false;
        }
        fill({1, 0, 0, 0xFF0000});
        drawn = true;
        return true;
    });
    app.start();
    ASSERT_TRUE(runUntil(loop, [&] { return app.presentedFrameCount() >= 1; }));
    auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
    EXPECT_EQ(serverPixel(window, 20, 15), 0xFF0000u);
    int shown = 0;
    int hidden = 0;
    app.addObserver(AppNotification::WillResignActive, [&] { ++hidden; });
    app.addObserver(AppNotification::DidBecomeActive, [&] { ++shown; });
    SDL_HideWindow(window);
    ASSERT_TRUE(runUntil(loop, [&] { return hidden > 0; }));
    SDL_ShowWindow(window);
    ASSERT_TRUE(runUntil(loop, [&] { return shown > 0 && serverPixel(window, 20, 15) == 0xFF0000u; }, 5.0));
    EXPECT_EQ(app.presentedFrameCount(), 1u);
    app.quit();
}


// While the X server holds back the window's puts, the present thread stops at the third frame it
// reads (both its images are on their way): each frame after it is drawn at once into a storage
// the window has read, and drawing waits only once every storage holds a frame not yet read. When
// the server goes on, the frames reach the window and the last one stays.
TEST_F(WindowedApplication, FramesAreDrawnWithoutWaitingWhileAStorageIsFree) {
    apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string("shm"));
    constexpr int kStorages = 4;
    ::Display* other = XOpenDisplay(xvfb->display().c_str());
    ASSERT_NE(other, nullptr);
    const std::vector<Colour> colours = {{0.0f, 0.6f, 0.4f, 0x009966}, {1, 0, 0, 0xFF0000}, {0, 0, 1, 0x0000FF},
                                         {1, 1, 1, 0xFFFFFF}, {1, 1, 0, 0xFFFF00}};
    RunLoop loop;
    ApplicationOptions options = windowOf(loop, 40, 30);
    options.frames = 12;
    Application app(options);
    std::atomic<bool> held{false};
    std::thread release;
    int tick = 0;
    int drawnWhileHeld = 0;
    app.setFrameCallback([&](const FrameTick&) {
        EXPECT_FALSE(app.window().colorStorageBusy(app.window().shownColorStorage()))
            << "the frame is drawn where the window still reads the one before";
        if (tick == 2) {
            app.window().finishPresent();  // the puts so far are done: both images are free
            XGrabServer(other);
            XSync(other, False);
            held = true;
            // Well within the wait's deadline, after which drawing would go on regardless.
            release = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                held = false;
                XUngrabServer(other);
                XFlush(other);
            });
        }
        if (held) {
            ++drawnWhileHeld;
        }
        fill(colours[static_cast<size_t>(tick++) % colours.size()]);
        return true;
    });
    app.run();
    if (release.joinable()) {
        release.join();
    }
    XCloseDisplay(other);
    EXPECT_EQ(tick, 12);
    // The first one held, the one the thread stops at, and one for each other storage.
    EXPECT_EQ(drawnWhileHeld, kStorages + 2);
    auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
    EXPECT_EQ(serverPixel(window, 20, 15), colours[11 % colours.size()].shown);
}


// Only the rows that changed since the picture on the window are put: still every frame reaches
// the window whole. A dot that moves leaves nothing behind (in the first and last row of a band,
// the odd columns past the last 16 bytes of a row, the short last band), a frame the window
// already shows keeps it, and a window shown again or resized gets all of the picture.
TEST_F(WindowedApplication, EveryFrameReachesTheWindowWholeWhenFewPixelsChange) {
    apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string("shm"));
    RunLoop loop;
    Application app(windowOf(loop, 63, 70));
    ASSERT_NE(app.window().framebuffer(), 0u);
    auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
    const Colour ground{0.0f, 0.6f, 0.4f, 0x009966}, dotColour{1, 0, 0, 0xFF0000};
    struct Dot {
        int x, y;  // from the top-left corner
    };
    using Dots = std::vector<Dot>;
    // Per tick the dots drawn, each frame checked at the tick after: a frame drawn back over the
    // one before the last, a frame the same as the last, dots in every kind of row, and a band that
    // changes back to what it was two frames before while another band changes.
    const std::vector<Dots> script = {{},         {},         {{0, 0}},   {},         {{0, 0}},
                                      {{62, 69}}, {{31, 31}}, {{0, 32}},  {{62, 64}}, {{40, 50}},
                                      {{40, 50}}, {},         {{5, 5}},   {{5, 40}},  {{6, 40}},
                                      {{5, 5}},   {{10, 40}}};
    size_t tick = 0;
    Dots dots;
    auto expected = [&](int width, int height) {
        std::vector<unsigned long> picture(static_cast<size_t>(width * height), ground.shown);
        for (const Dot& dot : dots) {
            picture[static_cast<size_t>(dot.y * width + dot.x)] = dotColour.shown;
        }
        return picture;
    };
    app.setFrameCallback([&](const FrameTick& frame) {
        if (tick > 0 && tick <= script.size()) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            EXPECT_EQ(serverPicture(window, frame.pixelWidth, frame.pixelHeight),
                      expected(frame.pixelWidth, frame.pixelHeight));
        }
        if (tick < script.size()) {
            dots = script[tick];
        }
        ++tick;
        fill(ground);
        glEnable(GL_SCISSOR_TEST);
        for (const Dot& dot : dots) {
            glScissor(dot.x, frame.pixelHeight - 1 - dot.y, 1, 1);
            fill(dotColour);
        }
        glDisable(GL_SCISSOR_TEST);
        return true;
    });
    // Runs until two more frames are presented: the second was drawn after a change.
    auto twoMoreFrames = [&] {
        const auto target = app.presentedFrameCount() + 2;
        return runUntil(loop, [&] { return app.presentedFrameCount() >= target; });
    };
    app.start();
    ASSERT_TRUE(runUntil(loop, [&] { return tick > script.size(); }));

    // Unmapped and mapped again, the window has lost its pixels, while the frames drawn are the one
    // it showed: it gets the picture back all the same.
    int hidden = 0;
    app.addObserver(AppNotification::WillResignActive, [&] { ++hidden; });
    SDL_HideWindow(window);
    ASSERT_TRUE(runUntil(loop, [&] { return hidden > 0; }));
    SDL_ShowWindow(window);
    EXPECT_TRUE(runUntil(loop, [&] { return serverPicture(window, 63, 70) == expected(63, 70); }, 5.0));

    int resized = 0;
    app.addObserver(AppNotification::DidResize, [&] { ++resized; });
    app.resizeWindow(70, 63);
    ASSERT_TRUE(runUntil(loop, [&] { return resized > 0; }));
    dots = {{69, 62}};
    ASSERT_TRUE(twoMoreFrames());
    EXPECT_EQ(serverPicture(window, 70, 63), expected(70, 63));
    app.quit();
}

// Bands that change all over (seen to change without a hash) and bands that change at one pixel
// (told apart by their hash) follow each other: a band that stops changing after changing all over,
// one that changes back, and a few pixels changed right after a whole band did. Each frame is on the
// window whole at the tick after it, read from the storage's memory or through the driver.
TEST_F(WindowedApplication, EveryFrameReachesTheWindowWholeWhenWholeBandsChangeAndStop) {
    apptest::ScopedEnvironment present("TAVIX_PRESENT", std::string("shm"));
    for (const char* fromMemory : {"1", "0"}) {
        SCOPED_TRACE(std::string("TAVIX_PRESENT_MEMORY=") + fromMemory);
        apptest::ScopedEnvironment memory("TAVIX_PRESENT_MEMORY", std::string(fromMemory));
        RunLoop loop;
        Application app(windowOf(loop, 63, 70));
        auto* window = static_cast<SDL_Window*>(app.window().sdlWindow());
        const Colour green{0.0f, 0.6f, 0.4f, 0x009966}, red{1, 0, 0, 0xFF0000}, blue{0, 0, 1, 0x0000FF};
        struct Box {
            int x, y, width, height;  // from the top-left corner
        };
        struct Frame {
            const Colour* ground;
            std::vector<Box> boxes;  // blue
        };
        const std::vector<Frame> script = {
            {&green, {}},
            {&red, {}},
            {&red, {}},
            {&red, {}},
            {&red, {{5, 5, 1, 1}}},
            {&green, {{5, 5, 1, 1}}},
            {&red, {{5, 5, 1, 1}}},
            {&red, {{0, 40, 63, 10}}},
            {&red, {{0, 40, 63, 10}, {62, 69, 1, 1}}},
            {&red, {{30, 0, 1, 70}}},
            {&red, {{31, 0, 1, 70}}},
            {&red, {}},
            {&green, {{0, 0, 63, 32}}},
            {&green, {{0, 0, 63, 32}, {0, 64, 1, 1}}},
        };
        size_t tick = 0;
        auto expected = [&](const Frame& frame) {
            std::vector<unsigned long> picture(63 * 70, frame.ground->shown);
            for (const Box& box : frame.boxes) {
                for (int y = box.y; y < box.y + box.height; ++y) {
                    for (int x = box.x; x < box.x + box.width; ++x) {
                        picture[static_cast<size_t>(y * 63 + x)] = blue.shown;
                    }
                }
            }
            return picture;
        };
        app.setFrameCallback([&](const FrameTick& tickFrame) {
            if (tick > 0 && tick <= script.size()) {
                SCOPED_TRACE("tick " + std::to_string(tick));
                EXPECT_EQ(serverPicture(window, 63, 70), expected(script[tick - 1]));
            }
            const Frame& frame = script[std::min(tick, script.size() - 1)];
            ++tick;
            fill(*frame.ground);
            glEnable(GL_SCISSOR_TEST);
            for (const Box& box : frame.boxes) {
                glScissor(box.x, tickFrame.pixelHeight - box.y - box.height, box.width, box.height);
                fill(blue);
            }
            glDisable(GL_SCISSOR_TEST);
            return true;
        });
        app.start();
        ASSERT_TRUE(runUntil(loop, [&] { return tick > script.size(); }));
        app.quit();
    }
}

TEST_F(WindowedApplication, ResizeIsReportedAndTheSurfaceFollows) {
    RunLoop loop;
    ApplicationOptions options;
    options.width = 60;
    options.height = 100;
    options.runLoop = &loop;
    Application app(options);
    int resized = 0;
    app.addObserver(AppNotification::DidResize, [&] { ++resized; });
    app.setFrameCallback([](const FrameTick&) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    });
    app.start();
    ASSERT_TRUE(runUntil(loop, [&] { return app.presentedFrameCount() >= 2; }));
    EXPECT_EQ(app.window().orientation(), Orientation::Portrait);
    app.resizeWindow(100, 60);
    ASSERT_TRUE(runUntil(loop, [&] { return resized > 0; }));
    EXPECT_EQ(app.window().pixelWidth(), 100);
    EXPECT_EQ(app.window().pixelHeight(), 60);
    EXPECT_EQ(app.window().orientation(), Orientation::Landscape);
    gl::Image image = app.captureFrame();
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 60);
    app.quit();
}

TEST_F(WindowedApplication, SdlEventsBecomeTouchesKeysTextAndLifeCycle) {
    RunLoop loop;
    ApplicationOptions options;
    options.width = 100;
    options.height = 100;
    options.runLoop = &loop;
    Application app(options);
    std::vector<std::string> log;
    app.setTouchHandler([&](const TouchEvent& event) {
        static const char* phases[] = {"began", "moved", "ended", "cancelled"};
        for (const Touch& touch : event.touches) {
            log.push_back(std::string(phases[static_cast<int>(event.phase)]) + " " + std::to_string(touch.id) + " " +
                          std::to_string(static_cast<int>(touch.x)) + "," + std::to_string(static_cast<int>(touch.y)));
        }
    });
    app.setKeyHandler([&](const KeyEvent& key) {
        log.push_back(std::string(key.pressed ? "key down " : "key up ") + std::to_string(key.keyCode));
    });
    app.setTextInputHandler([&](const TextInputEvent& text) {
        log.push_back(std::string(text.kind == TextInputEvent::Kind::Commit ? "text " : "compose ") + text.text);
    });
    // The wheel goes to the layer over the game.
    struct WheelLog : FrameOverlay {
        std::vector<std::string>& log;
        explicit WheelLog(std::vector<std::string>& l) : log(l) {}
        void drawOverlay(const FrameTick&) override {}
        bool takeWheel(const WheelEvent& e) override {
            log.push_back("wheel " + std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)) +
                          " " + std::to_string(e.deltaX).substr(0, 4) + "," + std::to_string(e.deltaY).substr(0, 4));
            return true;
        }
    } wheelLog(log);
    app.setOverlay(&wheelLog);
    app.addObserver(AppNotification::WillResignActive, [&] { log.push_back("resign"); });
    app.addObserver(AppNotification::DidBecomeActive, [&] { log.push_back("active"); });
    app.addObserver(AppNotification::QuitRequested, [&] { log.push_back("quit"); });
    app.start();
    ASSERT_TRUE(runUntil(loop, [&] { return app.presentedFrameCount() >= 1; }));
    log.clear();

    const Uint32 windowId = SDL_GetWindowID(static_cast<SDL_Window*>(app.window().sdlWindow()));
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = windowId;
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.windowID = windowId;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    };
    auto window = [&](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = what;
        SDL_PushEvent(&event);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 15, 25);
    mouse(SDL_MOUSEBUTTONUP, 16, 26);
    mouse(SDL_MOUSEMOTION, 50, 50);  // no button held: not a touch
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
    window(SDL_WINDOWEVENT_FOCUS_LOST);  // cancels the held touch, then resigns
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = windowId;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId;
    SDL_strlcpy(text.text.text, "\xE4\xBD\xA0", sizeof text.text.text);  // 你
    SDL_PushEvent(&text);
    auto wheel = [&](float x, float y, Uint32 direction) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = windowId;
        event.wheel.preciseX = x;
        event.wheel.preciseY = y;
        event.wheel.direction = direction;
        event.wheel.mouseX = 40;
        event.wheel.mouseY = 45;
        SDL_PushEvent(&event);
    };
    wheel(0, 1, SDL_MOUSEWHEEL_NORMAL);    // away from the user: up
    wheel(0.5f, -2, SDL_MOUSEWHEEL_FLIPPED);  // reported inverted (natural scrolling): left and up
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    ASSERT_TRUE(runUntil(loop, [&] { return !app.isRunning(); }));
    const std::vector<std::string> expected = {
        "began 1 10,20", "moved 1 15,25", "ended 1 16,26", "began 2 30,40", "cancelled 2 30,40", "resign",
        "active", "key down " + std::to_string(SDLK_a), "text \xE4\xBD\xA0", "wheel 40,45 0.00,-1.0",
        "wheel 40,45 -0.5,-2.0", "quit"};
    EXPECT_EQ(log, expected);
}

TEST_F(WindowedApplication, ThePasteboardIsTheDesktopClipboardWhileAWindowIsOpen) {
    RunLoop loop;
    ApplicationOptions options;
    options.width = 40;
    options.height = 40;
    options.runLoop = &loop;
    {
        Application app(options);
        ASSERT_TRUE(Pasteboard::usesSystemClipboard());
        Pasteboard::general().setString("账号：demo01\n主号");
        char* system = SDL_GetClipboardText();
        ASSERT_NE(system, nullptr);
        EXPECT_STREQ(system, "账号：demo01\n主号");
        SDL_free(system);
        SDL_SetClipboardText("from the desktop");
        EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>("from the desktop"));
    }
    // The window gone, the pasteboard is memory again.
    EXPECT_FALSE(Pasteboard::usesSystemClipboard());
    Pasteboard::general().setString("kept");
    EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>("kept"));
}
