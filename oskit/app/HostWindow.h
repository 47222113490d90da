#pragma once

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "oskit/gl/Pixels.h"

namespace oskit {

enum class Orientation { Portrait, Landscape };

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger (or the mouse) in window pixels from the top-left corner.
struct Touch {
    std::int64_t id = 0;  // stable from Began to Ended/Cancelled
    float x = 0;
    float y = 0;
};

// The touches that changed in one phase (UIKit's touchesBegan/Moved/Ended/Cancelled).
struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    std::vector<Touch> touches;
    double timestamp = 0;  // the run loop's clock
};

// A key going down or up (SDL key codes; later layers map what they need).
struct KeyEvent {
    bool pressed = true;
    bool repeat = false;
    std::int32_t keyCode = 0;   // SDL_Keycode
    std::int32_t scanCode = 0;  // SDL_Scancode
    std::uint16_t modifiers = 0;  // SDL_Keymod bits
};

// Text typed (committed) or an input-method composition in progress.
struct TextInputEvent {
    enum class Kind { Commit, Composition };
    Kind kind = Kind::Commit;
    std::string text;       // UTF-8
    int cursor = 0;         // composition only: cursor position in characters
    int selectionLength = 0;
};

// The mouse wheel (or a touchpad's two-finger scroll) over the window: the pointer in window
// pixels, and how far to scroll in wheel notches (lines), positive towards the end of the content
// (down, right), as a scrolled page moves.
struct WheelEvent {
    float x = 0;
    float y = 0;
    double deltaX = 0;
    double deltaY = 0;
};

// What a host window reports. All calls come on the run loop's thread.
class HostWindowDelegate {
public:
    virtual ~HostWindowDelegate() = default;
    virtual void hostTouch(const TouchEvent& event) = 0;
    virtual void hostKey(const KeyEvent& event) = 0;
    virtual void hostTextInput(const TextInputEvent& event) = 0;
    virtual void hostWheel(const WheelEvent& event) { (void)event; }
    virtual void hostResized() = 0;
    virtual void hostActiveChanged(bool active) = 0;  // focus gained / lost, minimised / restored
    virtual void hostMemoryWarning() = 0;
    virtual void hostQuitRequested() = 0;
};

// The window the application draws into: an SDL window with an EGL window surface, or a headless
// off-screen framebuffer. Sizes: points × scale = pixels (rounded).
class HostWindow {
public:
    virtual ~HostWindow() = default;

    virtual bool isHeadless() const = 0;
    // The EGL display every context of the application is made on.
    virtual const std::shared_ptr<gl::Display>& glDisplay() const = 0;

    // Makes what the root context draws into (the window surface, or the off-screen framebuffer
    // in the root context) and shows the window. `detach` frees it again; call it while the
    // root context still exists.
    virtual void attach(const gl::Context& root) = 0;
    virtual void detach() = 0;

    // The surface to make the root context current with (none headless).
    virtual const gl::Surface* surface() const = 0;
    // The framebuffer a presenter draws into, valid in the root context: 0 for a window surface,
    // the off-screen framebuffer headless.
    virtual GLuint framebuffer() const = 0;

    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    double scale() const { return m_scale; }
    double pointWidth() const { return pixelWidth() / m_scale; }
    double pointHeight() const { return pixelHeight() / m_scale; }
    // Portrait when the height is at least the width (a resize stands for a rotation).
    Orientation orientation() const {
        return pixelHeight() >= pixelWidth() ? Orientation::Portrait : Orientation::Landscape;
    }
    // The display's refresh rate in Hz (60 when unknown or headless).
    virtual double refreshRate() const { return 60.0; }

    // Shows the drawn frame: it is on the window when this returns. The root context must be
    // current with `surface()`.
    virtual void present() = 0;
    // Shows the drawn frame soon, so a window that reads its picture back may read it while the
    // next frames are drawn (for frames made back to back). Frames reach the window in order, each
    // one. A storage lent for drawing is read before it is drawn into again. The root context must
    // be current with `surface()`.
    virtual void presentLater() { present(); }
    // Puts every frame left by presentLater() on the window now, with the root context current.
    virtual void finishPresent() {}
    // `framebuffer()`, made ready to be drawn into: where the window may still be reading the shown
    // picture, another storage becomes the shown one, with a copy of that picture when
    // `keepPicture`. The root context must be current.
    virtual GLuint drawableFramebuffer(bool keepPicture = true) { return (void)keepPicture, framebuffer(); }
    // Asks for the window to show every pixel solid, or to keep the alpha of its pixels. Returns
    // whether it now shows them solid: a window surface's storage is fixed by its config (solid when
    // it has no alpha). Call it with the root context current.
    virtual bool setOpaqueStorage(bool opaque) { return false; }
    // Colour storage a context of the root's share group may draw the window's whole picture into,
    // for the window to show without a copy: two to four RGBA8 renderbuffers of the window's pixel
    // size (index 0 up), so one can be drawn while the others are shown or read. 0 when the window
    // has none (a window surface). Their contents are undefined after a resize. A storage the
    // window is still reading is read first (and the shown one put on the window).
    virtual GLuint colorStorage(int index) { return (void)index, 0; }
    // The storage the window shows (and `framebuffer()` draws into), and makes another one shown.
    virtual int shownColorStorage() const { return 0; }
    virtual void showColorStorage(int index) { (void)index; }
    // The storage to draw a new picture into: not the shown one, and the one read longest ago.
    virtual int nextColorStorage() const { return 1 - shownColorStorage(); }
    // Whether the window may still be reading storage `index` (drawing into it would wait).
    virtual bool colorStorageBusy(int index) const { return (void)index, false; }
    // The window's picture as shown (top row first), with the root context current: pixels of a
    // window that shows them solid read back with alpha one.
    virtual gl::Image readPicture() const { return gl::readFramebuffer(framebuffer(), pixelWidth(), pixelHeight()); }
    // Sets the swap interval (1 = vsync) where there is a swap; the root context must exist.
    virtual void setSwapInterval(int interval) { (void)interval; }

    // Asks for a new size in points. Headless it takes effect at once (and reports hostResized);
    // a window reports it when the window system has resized it.
    virtual void resize(double pointWidth, double pointHeight) = 0;

    // Delivers pending window-system events to the delegate (the run loop's poller).
    virtual void pumpEvents() = 0;

    // Text input (the on-screen keyboard's stand-in): start/stop receiving text and compositions.
    virtual void setTextInputActive(bool active) { (void)active; }

    // The SDL_Window* of a windowed back end (null headless), for dialogs parented to it.
    virtual void* sdlWindow() const { return nullptr; }

    void setDelegate(HostWindowDelegate* delegate) { m_delegate = delegate; }

protected:
    explicit HostWindow(double scale) : m_scale(scale > 0 ? scale : 1.0) {}
    HostWindowDelegate* delegate() const { return m_delegate; }
    static int toPixels(double points, double scale) {
        const double pixels = points * scale + 0.5;
        return pixels < 1 ? 1 : static_cast<int>(pixels);
    }

private:
    double m_scale;
    HostWindowDelegate* m_delegate = nullptr;
};

// A window with no window system: the root context draws into an RGBA8 + depth24/stencil8
// framebuffer object of the configured pixel size.
std::unique_ptr<HostWindow> makeHeadlessWindow(double pointWidth, double pointHeight, double scale);

// An SDL2 window on X11 with an EGL window surface. With `fitToWorkArea`, a window larger than the
// screen's work area (the screen less its panels) is made smaller, keeping its shape, and placed
// inside it. Throws std::runtime_error when there is no display or the window cannot be made.
std::unique_ptr<HostWindow> makeSdlWindow(const std::string& title, double pointWidth, double pointHeight,
                                          double scale, bool fitToWorkArea = false);

// The size of `width` x `height` made smaller, keeping its shape, until it fits `areaWidth` x
// `areaHeight` (whole pixels); a size that fits stays as it is.
struct FittedSize {
    int width;
    int height;
};
inline FittedSize fitInside(int width, int height, int areaWidth, int areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0 ||
        (width <= areaWidth && height <= areaHeight)) {
        return {width, height};
    }
    // The tighter of the two sides decides; the other follows, rounded down to stay inside.
    if (static_cast<long long>(width) * areaHeight > static_cast<long long>(height) * areaWidth) {
        return {areaWidth, std::max(1, static_cast<int>(static_cast<long long>(height) * areaWidth / width))};
    }
    return {std::max(1, static_cast<int>(static_cast<long long>(width) * areaHeight / height)), areaHeight};
}

}  // namespace oskit
