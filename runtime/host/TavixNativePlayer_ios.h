#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oskit::ui {
class View;
class ViewController;
}  // namespace oskit::ui

namespace tavix {

class EAGLContextScope;
class MemoryUsageInfo;
class TavixEAGLView;
class TavixRTRootView;
class TavixRenderTicker;
class NetworkStateListener;
class iOSNativeContext;

// The process-wide player: owns the current native context, the root view with the GL view, the
// context scope, the memory watcher and the ticker. It turns the host's options into the runtime's
// options, prepares the game root for the run mode, sets the context up and launches the game, and
// carries out pause, resume, reload, stop and destroy. Needs the application (oskit) to exist.
// Main thread only.
class TavixNativePlayer_ios {
public:
    using HostFunction = std::function<void(const std::string& value)>;

    // The player, made on first use; the front keeps it alive past destroy.
    static std::shared_ptr<TavixNativePlayer_ios> getInstance();
    static void destroyInstance() {}
    static std::string getRuntimeVersion(int kind);
    // Removes the game cache that the options in force select (see gameCachePaths).
    static void cleanGameCache();
    // The game root for `base` and the run mode, with a trailing "/".
    static std::string gameRootPath(const std::string& base, int mode);
    // What cleanGameCache removes: mode 0 the game root; other modes the game's "cache" and "tmp"
    // folders under the base (the base itself holds the player's other files and is kept).
    static std::vector<std::string> gameCachePaths(const std::string& base, int mode);
    // The script a local game root starts with ("game.js", "main.js", "index.js"), or empty when the
    // entry is not a local folder that has one.
    static std::string findEntryScript(const std::string& entry);

    TavixNativePlayer_ios();
    ~TavixNativePlayer_ios();
    TavixNativePlayer_ios(const TavixNativePlayer_ios&) = delete;
    TavixNativePlayer_ios& operator=(const TavixNativePlayer_ios&) = delete;

    TavixRTRootView* createNativeView(bool notch);
    // The host's controller, not kept alive here.
    void initWithViewController(std::weak_ptr<oskit::ui::ViewController> controller);
    // The root controller of the window the game's root view is in; null when it is in none.
    oskit::ui::ViewController* getViewController() const;
    // The script console's view; with the option "jsConsole" the start puts the console button
    // over the game.
    void setJSConsoleView(std::shared_ptr<oskit::ui::View> view);
    const std::shared_ptr<oskit::ui::View>& jsConsoleView() const { return m_jsConsoleView; }
    // With a console view: "TavixJSConsoleEvent" {"op": "addLog", "value": entry}.
    void addJSConsoleLog(const std::string& entryJson);
    void addChildView(std::shared_ptr<oskit::ui::View> view);
    void addOptions(const std::map<std::string, std::string>& options);
    void start();
    void pause();
    void resume();
    void stop(bool clearOptions);
    void reload();
    void destroy();
    void update();
    void onDidEnterBackground();

    iOSNativeContext* getContext() const { return m_context.get(); }
    TavixRTRootView* rootView() const { return m_rootView.get(); }
    TavixEAGLView* glView() const { return m_glView; }
    float getContentScaleFactor() const;
    TavixRenderTicker* getDirectorCaller();
    MemoryUsageInfo* memoryUsage() const { return m_memory.get(); }
    void startMainLoop();
    void stopMainLoop();
    void setAnimationInterval(double seconds);
    void enterEAGLContext();
    void exitEAGLContext();
    bool takePresented();

    // Registers a host function with the bridge; the runtime's host events ("@onState",
    // "@onError" ...) reach it too, on the main run loop.
    void setRuntimeInterface(const std::string& name, HostFunction function);
    // Queues `tavix_native.invokeCallback({"functionName","value"})` for the next frame step.
    void callTavixInterface(const std::string& name, const std::string& value);
    // "NotReachable", "ReachableViaWWAN", "ReachableViaWiFi", "Error"; "" without a listener.
    std::string getNetworkStatus() const;
    void setNetworkStatusChangeCallback(std::function<void(std::int64_t status)> callback);
    void setFPSBoardEnable(bool enabled);
    void setLogLevel(int level);
    void offsetForKeyBoard(bool visible, float y);
    // Letterboxes the view to the screen's rotated aspect ratio (the context's rotation request).
    void letterboxToRotatedScreen();

    const std::string& workDirectory() const { return m_workDirectory; }
    void setWorkDirectory(const std::string& path) { m_workDirectory = path; }
    bool clearScreenBuffer() const { return m_clearScreenBuffer; }

private:
    void configureGameRoot(const std::string& libraryDirectory);
    void runtimeLaunch();
    void launchLocalEntry();
    void launchRemoteEntry(const std::string& url);
    void makeContext();

    std::unique_ptr<iOSNativeContext> m_context;
    TavixEAGLView* m_glView = nullptr;
    std::unique_ptr<TavixRTRootView> m_rootView;
    std::unique_ptr<EAGLContextScope> m_scope;
    std::unique_ptr<MemoryUsageInfo> m_memory;
    std::unique_ptr<TavixRenderTicker> m_ticker;
    std::shared_ptr<oskit::ui::View> m_jsConsoleView;
    std::weak_ptr<oskit::ui::ViewController> m_viewController;
    bool m_clearScreenBuffer = false;
    std::shared_ptr<NetworkStateListener> m_networkListener;
    std::string m_workDirectory;
    unsigned long long m_backgroundObserver = 0;
    unsigned long long m_activeObserver = 0;
    double m_lastTick = -1;
};

}  // namespace tavix
