#include <array>
#include <memory>

#include "oskit/app/HostWindow.h"
#include "oskit/gl/OffscreenTarget.h"

namespace oskit {

namespace {

// The screen is an off-screen framebuffer of the root context; a second one of the same size is
// made when a borrower asks for two colour storages, and the window shows either. Both keep alpha:
// an opaque window reads its pixels back solid instead of dropping the alpha channel, so a
// borrower drawing straight into the storage still reads its own alpha.
class HeadlessWindow final : public HostWindow {
public:
    HeadlessWindow(double pointWidth, double pointHeight, double scale)
        : HostWindow(scale),
          m_display(gl::Display::openHeadless()),
          m_width(toPixels(pointWidth, this->scale())),
          m_height(toPixels(pointHeight, this->scale())) {}

    ~HeadlessWindow() override { detach(); }

    bool isHeadless() const override { return true; }
    const std::shared_ptr<gl::Display>& glDisplay() const override { return m_display; }

    void attach(const gl::Context& root) override {
        detach();
        m_root = &root;
        gl::ContextScope scope(root);
        m_targets[0] = std::make_unique<gl::OffscreenTarget>(m_width, m_height);
        m_shown = 0;
    }

    void detach() override {
        if (m_root) {
            gl::ContextScope scope(*m_root);
            for (auto& target : m_targets) {
                target.reset();
            }
        }
        for (auto& target : m_targets) {
            target.reset();
        }
        m_root = nullptr;
    }

    const gl::Surface* surface() const override { return nullptr; }
    GLuint framebuffer() const override { return m_targets[m_shown] ? m_targets[m_shown]->framebuffer() : 0; }
    int pixelWidth() const override { return m_width; }
    int pixelHeight() const override { return m_height; }

    void present() override { glFlush(); }

    bool setOpaqueStorage(bool opaque) override {
        m_opaque = opaque;
        return opaque;
    }

    GLuint colorStorage(int index) override {
        if (index < 0 || index > 1 || !m_targets[0]) {
            return 0;
        }
        if (!m_targets[index]) {
            gl::ContextScope scope(*m_root);
            m_targets[index] = std::make_unique<gl::OffscreenTarget>(m_width, m_height);
        }
        return m_targets[index]->colorRenderbuffer();
    }

    int shownColorStorage() const override { return m_shown; }

    void showColorStorage(int index) override {
        if (index >= 0 && index <= 1 && m_targets[index]) {
            m_shown = index;
        }
    }

    gl::Image readPicture() const override {
        gl::Image image = gl::readFramebuffer(framebuffer(), m_width, m_height);
        if (m_opaque) {
            for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
                image.rgba[i] = 255;
            }
        }
        return image;
    }

    void resize(double pointWidth, double pointHeight) override {
        const int width = toPixels(pointWidth, scale());
        const int height = toPixels(pointHeight, scale());
        if (width == m_width && height == m_height) {
            return;
        }
        m_width = width;
        m_height = height;
        if (m_root) {
            gl::ContextScope scope(*m_root);
            for (auto& target : m_targets) {
                if (target) {
                    target->resize(width, height);
                }
            }
        }
        if (delegate()) {
            delegate()->hostResized();
        }
    }

    void pumpEvents() override {}

private:
    std::shared_ptr<gl::Display> m_display;
    int m_width;
    int m_height;
    const gl::Context* m_root = nullptr;
    std::array<std::unique_ptr<gl::OffscreenTarget>, 2> m_targets;
    int m_shown = 0;
    bool m_opaque = false;
};

}  // namespace

std::unique_ptr<HostWindow> makeHeadlessWindow(double pointWidth, double pointHeight, double scale) {
    return std::make_unique<HeadlessWindow>(pointWidth, pointHeight, scale);
}

}  // namespace oskit
