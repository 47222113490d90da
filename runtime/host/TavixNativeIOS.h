#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/host/TavixNativeConfig.h"

namespace oskit::ui {
class View;
class ViewController;
class Window;
class WindowHost;
}  // namespace oskit::ui

namespace tavix {

class TavixNativePlayer_ios;
class TavixRTRootView;

// The runtime's front: the host creates it, configures it, puts its view on screen, starts one
// game, pauses and resumes it and exchanges messages with the game script. Everything forwards to
// the process-wide player. Main thread only.
class TavixNativeIOS {
public:
    using HostFunction = std::function<void(const std::string& value)>;

    TavixNativeIOS();
    ~TavixNativeIOS();
    TavixNativeIOS(const TavixNativeIOS&) = delete;
    TavixNativeIOS& operator=(const TavixNativeIOS&) = delete;

    TavixNativeConfig& config() { return m_config; }
    TavixRTRootView* createEAGLView();
    // Puts the host's controller (whose view shows the game's root view) on screen: in the window
    // its view is in, else in the application's view layer, else in a window of its own (kept in
    // `window`). Always true.
    bool initWithViewController(std::shared_ptr<oskit::ui::ViewController> controller);
    oskit::ui::ViewController* getRootViewController() const { return m_controller.get(); }
    // The window the front made for the controller; null when the controller had one.
    oskit::ui::Window* window() const { return m_window.get(); }
    void setWindow(std::shared_ptr<oskit::ui::Window> window);
    std::string getRuntimeVersion() const;
    // Keys other than the view keys land in the option dictionary (a later value replaces one).
    void setOption(const std::string& key, const std::string& value);
    // An option from whoever starts the program (its command line): "nativeRender" and
    // "nativeGLBatch" go to the config, which would write over them at start; others as setOption.
    void setStartOption(const std::string& key, const std::string& value);
    // The view keys: "jsConsole.view" is the script console's view (shown with the option
    // "jsConsole"), "view.childView" a view over the game. Other keys take no view.
    void setOption(const std::string& key, std::shared_ptr<oskit::ui::View> view);
    void startGame(const std::string& url);
    void pause();
    void resume();
    void setExternalInterface(const std::string& name, HostFunction callback);
    void callExternalInterface(const std::string& name, const std::string& value);
    void setFPSBoardEnable(bool enabled);
    // The reachability text of the player's listener; empty without a player.
    std::string getNetworkState() const;
    // `callback` hears the current text on every reachability change the listener reports.
    void setNetworkStatusChangeCallback(std::function<void(const std::string& state)> callback);
    void destroy();

    bool gameStarted() const { return m_gameStarted; }
    const std::map<std::string, std::string>& options() const { return m_options; }
    // The options startGame hands to the player, with the config written over the host's options.
    std::map<std::string, std::string> buildStartOptions(const std::string& url) const;
    TavixNativePlayer_ios* player() const { return m_player.get(); }

private:
    std::shared_ptr<oskit::ui::ViewController> m_controller;
    bool m_gameStarted = false;
    std::map<std::string, std::string> m_options;
    std::shared_ptr<TavixNativePlayer_ios> m_player;
    // A window the front made: shown through a view layer of its own when the application has one.
    std::unique_ptr<oskit::ui::WindowHost> m_windowHost;
    std::shared_ptr<oskit::ui::Window> m_window;
    TavixNativeConfig m_config;
};

}  // namespace tavix
