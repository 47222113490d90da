#pragma once

#include "oskit/app/HostWindow.h"

namespace oskit {

struct FrameTick;

// A layer over the game's frame (the view toolkit): drawn after the frame callback and before the
// frame is read back or presented, and given input before the application's handlers.
class FrameOverlay {
public:
    virtual ~FrameOverlay() = default;
    // Draws over what the frame callback drew, into tick.framebuffer with the root context
    // current; the framebuffer is bound and the viewport covers it. Leaves the GL state it found,
    // unless the context's state is lent (gl::Context::lendState).
    virtual void drawOverlay(const FrameTick& tick) = 0;
    // Whether the overlay has something new that covers the whole frame (a playing video): the
    // frame is then drawn and presented even when the frame callback drew nothing.
    virtual bool wantsFrame() { return false; }
    // Whether drawOverlay would leave the frame as the callback drew it (nothing shown over it).
    // May answer false when unsure: whoever draws the frame then keeps the frame's picture apart.
    virtual bool drawsNothing() { return false; }
    // Removes from `event` the touches the overlay takes; the rest go to the touch handler.
    virtual void filterTouches(TouchEvent& event) { (void)event; }
    // Whether the overlay took the key or text (then the handlers do not see it).
    virtual bool takeKey(const KeyEvent& event) { return (void)event, false; }
    virtual bool takeTextInput(const TextInputEvent& event) { return (void)event, false; }
    // Whether the overlay scrolled something with the wheel.
    virtual bool takeWheel(const WheelEvent& event) { return (void)event, false; }
};

}  // namespace oskit
