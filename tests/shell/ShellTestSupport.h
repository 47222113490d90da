#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/app/Application.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Log.h"
#include "oskit/net/FakeReachabilitySource.h"
#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "platform_sdk/channel_adapter/ChannelAdapterState.h"
#include "platform_sdk/core/DVPayVC.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/ShareVale.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/host/TavixNativeIOS.h"
#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/services/network/NetworkStateListener.h"
#include "shell/AppDelegate.h"
#include "shell/GameServiceClient.h"
#include "shell/ShellSettings.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "shell/qy_sdk/timer.h"
#include "tests/support/ScratchDirectory.h"

namespace shelltest {

// A game that keeps what the app sends it and counts its pauses and resumes; send(name, value)
// sends a bridge message to the app.
inline const char* kBridgeGame = R"(
var received = [], pauses = 0, resumes = 0, ticks = 0;
tavix_native.onTick = function () { ticks++; return true; };
tavix_native.onPause = function () { pauses++; };
tavix_native.onResume = function () { resumes++; };
tavix_native.invokeCallback = function (json) { received.push(JSON.parse(json)); };
function send(name, value) {
    tavix_native.sendInfoToPlugin(JSON.stringify({functionName: name, value: value}));
}
function last(name) {
    for (var i = received.length - 1; i >= 0; --i) {
        if (received[i].functionName === name) return received[i].value;
    }
    return "none";
}
function count(name) {
    return received.filter(function (r) { return r.functionName === name; }).length;
}
)";

// The platform's payment centre while it is open over any window.
inline DVPayVC* openPayCentre() {
    for (oskit::ui::Window* window : oskit::ui::Window::windows()) {
        for (oskit::ui::ViewController* controller = window->rootViewController(); controller;
             controller = controller->presentedViewController()) {
            auto* navigation = dynamic_cast<oskit::ui::NavigationController*>(controller);
            oskit::ui::ViewController* shown = navigation ? navigation->topViewController() : controller;
            if (auto* screen = dynamic_cast<DVPayVC*>(shown)) {
                return screen;
            }
        }
    }
    return nullptr;
}

// Puts back what a test of the whole app changed in the process: the channel SDK and its adapter's
// login state (a login window the test closed unanswered would keep the next test's login from
// opening), the shared game-service client and counter, the servers' settings and the platform's
// session store.
inline void resetAppServices() {
    ChannelSDK::shared().reset();
    ChannelAdapterState::defaultCooperater().reset();
    ChannelHelper::sharedInstance().reset();
    timer::setSharedInstance(nullptr);
    StatisticsSDKAPI::setSharedInstance(nullptr);
    ChannelSDKSettings::reset();
    DVSettings::reset();
    QYSettings::reset();
    ShareVale::distroyInstance();
}

// The game-service client's calls, as "name" or "name value".
class RecordingClient : public GameServiceClient {
public:
    void start(const std::string& key, const std::string& code, const std::string& gameId,
               const std::string& channelKey, const oskit::Value&) override {
        calls.push_back("start " + gameId);
    }
    void sdkLogin() override { calls.push_back("sdkLogin"); }
    void retryInit() override { calls.push_back("retryInit"); }
    void sdkLoginOut() override { calls.push_back("sdkLoginOut"); }
    void doCreateOrderNo(const oskit::Value& order) override {
        calls.push_back("doCreateOrderNo");
        orders.push_back(order);
    }
    void doRoleReport(const oskit::Value& role) override {
        calls.push_back("doRoleReport");
        roles.push_back(role);
    }
    void doResourcePavilion() override { calls.push_back("doResourcePavilion"); }
    void doDiscountGiftBag() override { calls.push_back("doDiscountGiftBag"); }
    void applicationEvent(AppEvent event) override { calls.push_back(appEventName(event)); }
    int supportedInterfaceOrientations() override {
        calls.push_back("supportedInterfaceOrientations");
        return 2;
    }
    bool openURL(const std::string& url) override {
        calls.push_back("openURL " + url);
        return false;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) override {
        calls.push_back("didRegisterForRemoteNotificationsWithDeviceToken " + token);
    }
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) override {
        calls.push_back("didFailToRegisterForRemoteNotificationsWithError " + error);
    }
    bool continueUserActivity(const oskit::Value& activity, const RestorationHandler& handler) override {
        calls.push_back("continueUserActivity " + activity["activityType"].description());
        restorationHandlers.push_back(handler);
        return false;
    }

    std::vector<std::string> calls;
    std::vector<oskit::Value> orders;
    std::vector<oskit::Value> roles;
    std::vector<RestorationHandler> restorationHandlers;
};

// A headless app on virtual time (the front makes its window and view layer), a local game folder as the start page, a
// network that is reachable or not, a recording game-service client and the app's log lines.
// The delegate is made, not launched.
class ShellFixture {
public:
    explicit ShellFixture(const std::string& gameScript = kBridgeGame, bool reachable = true) : m_loop(m_clock) {
        oskit::AppPaths::setDataDirectory(m_data.path());
        ShellSettings::reset();
        oskit::ApplicationOptions options;
        options.headless = true;
        options.width = 320;
        options.height = 480;
        options.runLoop = &m_loop;
        app = std::make_unique<oskit::Application>(options);
        gameRoot = m_data.path() + "/game";
        std::filesystem::create_directories(gameRoot);
        std::ofstream(gameRoot + "/game.js") << gameScript;
        ShellSettings::shared().startPage = gameRoot;
        // The player makes the process's listener when it is first made; this one replaces it.
        tavix::TavixNativePlayer_ios::getInstance();
        auto source = std::make_unique<oskit::net::FakeReachabilitySource>(
            oskit::RunLoop::main(), reachable ? oskit::net::kReachabilityReachable : 0u);
        network = source.get();
        tavix::NetworkStateListener::create(std::move(source));
        setGameServiceClient(&client);
        oskit::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(line);
        });
        // The tests read the diagnostic lines too.
        oskit::setVerboseLog(true);
        delegate = std::make_unique<AppDelegate>();
        delegate->observe(*app);
        app->start();
    }
    ~ShellFixture() {
        deliver();
        delegate.reset();
        app.reset();
        oskit::setLogSink(nullptr);
        oskit::setVerboseLog(false);
        setGameServiceClient(nullptr);
        tavix::NativeOptions::clear();
        ShellSettings::reset();
        oskit::AppPaths::reset();
    }

    bool launch() {
        const bool launched = delegate->didFinishLaunchingWithOptions();
        deliver();
        return launched;
    }
    // Host functions and reachability reports run on the process's main loop.
    static void deliver() { oskit::RunLoop::main().runUntilIdle(); }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            m_loop.advance(1.0 / 60.0);
            deliver();
        }
    }
    // Frames (virtual time for the windows' pauses and animations) while replies come in real time
    // on the process's main loop, until `done` or `seconds` have passed; whether `done`.
    template <typename Predicate>
    bool tickUntil(Predicate done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            tick();
            oskit::RunLoop::main().runOnce(0.005);
        }
        return done();
    }
    tavix::TavixNativeIOS* front() const { return delegate->native(); }
    oskit::ui::Window* window() const { return front()->window(); }
    tavix::iOSNativeContext* context() const { return front()->player()->getContext(); }
    // The script's value of `script` as text.
    std::string eval(const std::string& script) const {
        tavix::ScriptEngine* engine = context()->scriptEngine();
        tavix::Variant result = engine->evaluateScript(script.c_str(), "test");
        return result.kind() == tavix::VariantRaw
                   ? tavix::jsValueToStdString(tavix::ScriptValue{engine->globalContext(), result.raw()})
                   : result.toText();
    }
    // The game sends a bridge message; the app's handler runs.
    void gameSends(const std::string& name, const std::string& value) {
        eval("send(" + quote(name) + ", " + quote(value) + ")");
        deliver();
    }
    static std::string quote(const std::string& text) {
        std::string quoted = "\"";
        for (char c : text) {
            if (c == '\n') {
                quoted += "\\n";
                continue;
            }
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        return quoted + "\"";
    }
    std::vector<std::string> log() {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }
    bool logged(const std::string& text) {
        for (const std::string& line : log()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<oskit::Application> app;
    std::unique_ptr<AppDelegate> delegate;
    RecordingClient client;
    oskit::net::FakeReachabilitySource* network = nullptr;
    std::string gameRoot;

private:
    testsupport::ScratchDirectory m_data{"tavix-shell"};
    oskit::VirtualClock m_clock;
    oskit::RunLoop m_loop;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

}  // namespace shelltest
