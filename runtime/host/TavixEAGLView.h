#pragma once

#include <memory>

#include "oskit/app/HostWindow.h"
#include "runtime/host/EAGLLayer.h"
#include "runtime/host/ScreenAdapter.h"

namespace oskit {
class Application;
}

namespace tavix {

class iOSNativeContext;

// The GL view: the part of the application window the game draws on. Its layer storage is the main
// GL context's colour buffer of the view's pixel size; presenting copies that picture into the
// window's framebuffer at the view's place. Where the view is the whole window with nothing over
// it, the main context draws straight into the window's storage instead and presenting only shows
// it: nothing waits for the picture to be drawn. It also turns the window's touches into the touch
// system's lists and its keys into the script's key hook.
class TavixEAGLView : public EAGLLayer {
public:
    explicit TavixEAGLView(const ScreenRect& frame);
    ~TavixEAGLView() override;
    TavixEAGLView(const TavixEAGLView&) = delete;
    TavixEAGLView& operator=(const TavixEAGLView&) = delete;

    void setCtx(iOSNativeContext* context) { m_nctx = context; }
    iOSNativeContext* getCtx() const { return m_nctx; }

    // A new frame refreshes the screen metrics and tells the script ("onResize") when its integer
    // width or height changed, then lays the storage out again.
    void setFrame(const ScreenRect& frame);
    const ScreenRect& frame() const { return m_frame; }
    // Where the view's origin lies in the window, in points.
    void setWindowOrigin(float x, float y);
    float contentScaleFactor() const { return m_scale; }
    // The surface as the view makes it: opaque, RGBA8 colour, not kept after a present (so the
    // depth and stencil storage may be discarded then). An opaque view shows its pixels solid; one
    // that is not (the "transparent" option) leaves their alpha in the window's picture.
    void setupSurface();
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isOpaque() const { return m_opaque; }
    bool retainedBacking() const { return m_retainedBacking; }
    bool discardFramebufferSupported() const override { return m_discardFramebufferSupported; }

    // Gives the main GL context's screen storage the view's pixel size.
    void layoutSubviews();
    void handleTouches(const oskit::TouchEvent& event);
    // A key of the window to the game: tavix_native.onKey(down, key, code, keyCode, location,
    // modifier bits, repeat), which the web-game adapter turns into keyboard events.
    void handleKey(const oskit::KeyEvent& event);
    void destroy();
    bool isAvailable() const { return m_available; }

    int drawableWidth() const override;
    int drawableHeight() const override;
    bool presentTexture(GLuint texture, int width, int height) override;
    GLuint windowStorage(int index) override;
    int shownWindowStorage() const override;
    int nextWindowStorage() const override;
    bool windowStorageBusy(int index) const override;
    void finishReadingWindowStorage(int index) override;
    bool presentWindowStorage(int index) override;
    // Whether a picture reached the window since the last call.
    bool takePresented();

private:
    struct Blit;

    // Makes the window show pixels solid or not as the view does (root context current).
    void matchWindowOpacity(oskit::HostWindow& window);
    // Draws `texture` into the window's storage on the application's context. Asks GL nothing: an
    // answer waits for the driver's thread, and the error flag it would clear is the game's.
    void copyToWindow(oskit::Application& app, GLuint texture, int width, int height);

    iOSNativeContext* m_nctx = nullptr;
    ScreenRect m_frame;
    float m_originX = 0;
    float m_originY = 0;
    float m_scale = 1.0f;
    bool m_available = true;
    bool m_opaque = true;
    // Whether the window's storage has no alpha, and for which opacity (-1: not asked yet).
    bool m_windowOpaque = false;
    int m_windowStorageFor = -1;
    bool m_retainedBacking = true;
    bool m_discardFramebufferSupported = false;
    bool m_presented = false;
    std::unique_ptr<Blit> m_blit;
};

}  // namespace tavix
