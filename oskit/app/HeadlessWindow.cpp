/*
 * A HostWindow with no window system: drawing goes into an OffscreenScreen attached to the root
 * context, and presenting only flushes. The pixel size comes from points times scale, both when
 * the window is made and on each resize. Storage choice, the shown index and readback are passed
 * on to the screen.
 */
#include <memory>

#include "oskit/app/HostWindow.h"
#include "oskit/app/OffscreenScreen.h"

namespace oskit {

namespace {

// The screen is an off-screen framebuffer of the root context; presenting only flushes.
class HeadlessWindow final : public HostWindow {
public:
    // this->scale() is the base's scale, already 1 when a non-positive scale was given; e.g. 320
    // points at scale 2 give 640 pixels.
    HeadlessWindow(double pointWidth, double pointHeight, double scale)
        : HostWindow(scale),
          m_display(gl::Display::openHeadless()),
          m_width(toPixels(pointWidth, this->scale())),
          m_height(toPixels(pointHeight, this->scale())) {}

    // If the window is still attached, the root context must outlive it, since detach makes that
    // context current to free the targets.
    ~HeadlessWindow() override { detach(); }

    bool isHeadless() const override { return true; }
    const std::shared_ptr<gl::Display>& glDisplay() const override { return m_display; }

    void attach(const gl::Context& root) override { m_screen.attach(root, m_width, m_height); }
    void detach() override { m_screen.detach(); }

    const gl::Surface* surface() const override { return nullptr; }
    GLuint framebuffer() const override { return m_screen.framebuffer(); }
    int pixelWidth() const override { return m_width; }
    int pixelHeight() const override { return m_height; }

    void present() override { glFlush(); }

    bool setOpaqueStorage(bool opaque) override {
        m_screen.setOpaque(opaque);
        // Headless, the request is always honoured; readPicture then reads alpha back as 255.
        return opaque;
    }

    GLuint colorStorage(int index) override { return m_screen.colorStorage(index); }
    int shownColorStorage() const override { return m_screen.shownColorStorage(); }
    void showColorStorage(int index) override { m_screen.showColorStorage(index); }
    gl::Image readPicture() const override { return m_screen.readPicture(); }

    void resize(double pointWidth, double pointHeight) override {
        const int width = toPixels(pointWidth, scale());
        const int height = toPixels(pointHeight, scale());
        // Rounding can hide a change: at scale 2, 100.2 and 100 points both give 200 pixels, so
        // nothing is resized or reported.
        if (width == m_width && height == m_height) {
            return;
        }
        m_width = width;
        m_height = height;
        m_screen.resize(width, height);
        if (delegate()) {
            delegate()->hostResized();
        }
    }

    void pumpEvents() override {}

private:
    std::shared_ptr<gl::Display> m_display;
    int m_width;
    int m_height;
    OffscreenScreen m_screen;
};

}  // namespace

std::unique_ptr<HostWindow> makeHeadlessWindow(double pointWidth, double pointHeight, double scale) {
    return std::make_unique<HeadlessWindow>(pointWidth, pointHeight, scale);
}

}  // namespace oskit
