#pragma once

#include <memory>
#include <vector>

#include "runtime/host/ScreenAdapter.h"

namespace oskit::ui {
class Button;
class Control;
class GestureRecognizer;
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
    // The root view in the view toolkit, over the root's frame: what a host's view controller shows
    // as its view. It holds the container and, over it, the script console's view and button.
    // Made on first use.
    const std::shared_ptr<oskit::ui::View>& view();
    // The toolkit view over the container that holds what is drawn over the game (the FPS board,
    // the host's child views). When no controller shows the root view, it is put into the
    // application's view layer, under everything else there.
    const std::shared_ptr<oskit::ui::View>& containerView();
    // A host's view over the game: it covers the container and follows its size.
    void addChildView(std::shared_ptr<oskit::ui::View> child);
    const std::vector<std::shared_ptr<oskit::ui::View>>& childViews() const { return m_views; }

    // The script console: `consoleView` covers the root view, hidden, with the "JSConsole" button
    // over it in the bottom-right corner; the button shows and hides it and can be dragged.
    // Nothing when the button exists already.
    void jsConsoleCreateButton(std::shared_ptr<oskit::ui::View> consoleView);
    void jsConsoleMoveButtonToCorner();
    void jsConsoleAction(oskit::ui::GestureRecognizer& pan);
    void onJsConsoleButton(oskit::ui::Control& button);
    oskit::ui::Button* jsConsoleButton() const { return m_jsConsoleButton.get(); }
    oskit::ui::View* jsConsoleView() const { return m_jsConsoleView.get(); }
    void setFPSBoardEnable(bool enabled);
    bool fpsBoardEnabled() const { return m_fpsBoard; }
    // Moves the container up by as much as `y` lies above its unmoved top edge (when visible), or
    // back to its place. The text input passes the keyboard's top less the bottom of its edit
    // within the container, so the edit ends just above the keyboard.
    void offsetForKeyBoard(bool visible, float y);
    void destroy();

private:
    void setContainerFrame(const ScreenRect& frame);
    void placeContainerView();

    void placeRootView();
    void placeConsoleView();

    ScreenAdapter m_adapter;
    ScreenRect m_frame;
    ScreenRect m_containerCurrent;  // where the container is now (moved by the keyboard)
    std::unique_ptr<TavixEAGLView> m_eglView;
    std::shared_ptr<oskit::ui::View> m_view;
    std::shared_ptr<oskit::ui::View> m_containerView;
    std::shared_ptr<oskit::ui::View> m_jsConsoleView;
    std::shared_ptr<oskit::ui::Button> m_jsConsoleButton;
    std::vector<std::shared_ptr<oskit::ui::View>> m_views;
    ScreenRect m_containerFrame;
    bool m_useNotch = false;
    bool m_layoutSubviewsCalled = false;
    bool m_frameChanged = true;
    bool m_fullScreen = true;
    bool m_fpsBoard = false;
    unsigned long long m_resizeObserver = 0;
    bool m_inputWired = false;
};

}  // namespace tavix
