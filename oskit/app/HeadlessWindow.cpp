#include <memory>

#include "oskit/app/HostWindow.h"
#include "oskit/gl/OffscreenTarget.h"

namespace oskit {

namespace {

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
        m_target = std::make_unique<gl::OffscreenTarget>(m_width, m_height);
        if (m_opaque) {
            m_target->setOpaque(true);
        }
    }

    void detach() override {
        if (m_target && m_root) {
            gl::ContextScope scope(*m_root);
            m_target.reset();
        }
        m_target.reset();
        m_root = nullptr;
    }

    const gl::Surface* surface() const override { return nullptr; }
    GLuint framebuffer() const override { return m_target ? m_target->framebuffer() : 0; }
    int pixelWidth() const override { return m_width; }
    int pixelHeight() const override { return m_height; }

    void present() override { glFlush(); }

    bool setOpaqueStorage(bool opaque) override {
        m_opaque = opaque;
        return m_target ? m_target->setOpaque(opaque) : false;
    }

    void resize(double pointWidth, double pointHeight) override {
        const int width = toPixels(pointWidth, scale());
        const int height = toPixels(pointHeight, scale());
        if (width == m_width && height == m_height) {
            return;
        }
        m_width = width;
        m_height = height;
        if (m_target && m_root) {
            gl::ContextScope scope(*m_root);
            m_target->resize(width, height);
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
    std::unique_ptr<gl::OffscreenTarget> m_target;
    bool m_opaque = false;
};

}  // namespace

std::unique_ptr<HostWindow> makeHeadlessWindow(double pointWidth, double pointHeight, double scale) {
    return std::make_unique<HeadlessWindow>(pointWidth, pointHeight, scale);
}

}  // namespace oskit
