#pragma once

#include <memory>

#include "runtime/host/ScreenAdapter.h"

namespace oskit::ui {
class View;
}

namespace tavix {

class TavixEAGLView;

// The view the host puts on screen: a container covering the safe part of the screen (or all of
// it in notch mode) with the GL view inside. The screen is the application window; a window resize
// stands for a rotation. Safe-area insets and the landscape orientation are settings, since a
// desktop window has neither.
class TavixRTRootView {
public:
    TavixRTRootView();
    ~TavixRTRootView();
    TavixRTRootView(const TavixRTRootView&) = delete;
    TavixRTRootView& operator=(const TavixRTRootView&) = delete;

    // The screen as the adapter sees it: the window's bounds, portrait (1) when it is at least as
    // tall as wide, else the configured landscape orientation; the configured insets.
    static ScreenInfo currentScreen();
    static void setSafeAreaInsets(const SafeAreaInsets& insets);
    static void setLandscapeOrientation(int orientation);
    static void resetScreenSettings();

    void setFrame(const ScreenRect& frame);
    const ScreenRect& frame() const { return m_frame; }
    void layoutSubviews();
    void safeAreaInsetsDidChange() { runLayoutSubViews(true); }
    void onOrientationChanged();
    void setNotch(bool notch);
    bool useNotch() const { return m_useNotch; }
    void runLayoutSubViews(bool force);

    const ScreenRect& containerFrame() const { return m_containerFrame; }
    TavixEAGLView* getGLView() const { return m_eglView.get(); }
    const ScreenAdapter& adapter() const { return m_adapter; }
    // A toolkit view over the container that holds what is drawn over the game (the FPS board),
    // made on first use and put into the application's view layer when there is one.
    const std::shared_ptr<oskit::ui::View>& containerView();
    void setFPSBoardEnable(bool enabled);
    bool fpsBoardEnabled() const { return m_fpsBoard; }
    // Moves the container up so that a keyboard whose top edge is at `y` does not cover it.
    void offsetForKeyBoard(bool visible, float y);
    void destroy();

private:
    void setContainerFrame(const ScreenRect& frame);
    void placeContainerView();

    ScreenAdapter m_adapter;
    ScreenRect m_frame;
    ScreenRect m_containerCurrent;  // where the container is now (moved by the keyboard)
    std::unique_ptr<TavixEAGLView> m_eglView;
    std::shared_ptr<oskit::ui::View> m_containerView;
    ScreenRect m_containerFrame;
    bool m_useNotch = false;
    bool m_layoutSubviewsCalled = false;
    bool m_frameChanged = true;
    bool m_fullScreen = true;
    bool m_fpsBoard = false;
    unsigned long long m_resizeObserver = 0;
};

}  // namespace tavix
