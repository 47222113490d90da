#pragma once

#include "runtime/core/ObjectRef.h"

namespace tavix {

class HTMLCanvasElement;

// What the DOM needs of the host's screen: the window's inner size, the canvas size the screen
// metrics keep, the main canvas and whether the native display list took the screen. The host
// installs its own subclass for the running context; this base keeps the main canvas itself and
// has no screen (sizes 0), which is all tests and a headless context need.
class DomEnvironment {
public:
    DomEnvironment() = default;
    virtual ~DomEnvironment() = default;
    DomEnvironment(const DomEnvironment&) = delete;
    DomEnvironment& operator=(const DomEnvironment&) = delete;

    // The installed environment; null when none (canvases then never become the main canvas).
    static DomEnvironment* current();
    static void setCurrent(DomEnvironment* environment);

    virtual int windowInnerWidth() const { return 0; }
    virtual int windowInnerHeight() const { return 0; }
    virtual void setCanvasWidth(int) {}
    virtual void setCanvasHeight(int) {}
    // The size a canvas has as it becomes the main one, before any size the game gave it.
    virtual void setCanvasStartSize(int, int) {}
    // `nrInit` ran: the display list owns the screen and no canvas becomes the main one.
    virtual bool nativeRenderStarted() const { return m_nativeRenderStarted; }
    void setNativeRenderStarted(bool value) { m_nativeRenderStarted = value; }

    HTMLCanvasElement* mainCanvas() const { return m_mainCanvas.get(); }
    // Holds a reference to the canvas (null clears it).
    virtual void setMainCanvas(HTMLCanvasElement* canvas);

private:
    ObjectRef<HTMLCanvasElement> m_mainCanvas;
    bool m_nativeRenderStarted = false;
};

}  // namespace tavix
