#include "runtime/host/TavixNativeIOS.h"

#include "runtime/host/TavixNativePlayer_ios.h"
#include "runtime/host/TavixRTRootView.h"

namespace tavix {

TavixNativeIOS::TavixNativeIOS() {
    m_config.showFPS = true;
    m_config.fpsLogTime = 30;
    m_config.disableNativeRender = false;
    m_config.enableGLBatch = false;
    m_config.clearCache = false;
    m_config.loadingTimeout = 0;
    m_config.transparentGameView = false;
    m_config.preloadPath = "";
    m_config.useCutout = false;
    m_player = TavixNativePlayer_ios::getInstance();
}

TavixNativeIOS::~TavixNativeIOS() = default;

TavixRTRootView* TavixNativeIOS::createEAGLView() {
    return m_player ? m_player->createNativeView(m_config.useCutout) : nullptr;
}

std::string TavixNativeIOS::getRuntimeVersion() const {
    return TavixNativePlayer_ios::getRuntimeVersion(0);
}

void TavixNativeIOS::setOption(const std::string& key, const std::string& value) {
    // The console and child views are views, not options; they come with the view toolkit.
    if (key == "jsConsole.view" || key == "view.childView") {
        return;
    }
    m_options[key] = value;
}

std::map<std::string, std::string> TavixNativeIOS::buildStartOptions(const std::string& url) const {
    std::map<std::string, std::string> options = m_options;
    options["Entry"] = url;
    options["fps.logTime"] = std::to_string(m_config.fpsLogTime);
    options["nativeRender"] = m_config.disableNativeRender ? "NO" : "YES";
    options["nativeGLBatch"] = m_config.enableGLBatch ? "YES" : "NO";
    options["loadingTimeout"] = std::to_string(m_config.loadingTimeout * 1000);
    options["preloadPath"] = m_config.preloadPath;
    options["transparent"] = m_config.transparentGameView ? "1" : "0";
    return options;
}

void TavixNativeIOS::startGame(const std::string& url) {
    if (m_gameStarted || !m_player) {
        return;
    }
    m_player->addOptions(buildStartOptions(url));
    if (m_config.clearCache) {
        TavixNativePlayer_ios::cleanGameCache();
    }
    m_player->start();
    m_player->setFPSBoardEnable(m_config.showFPS);
    m_player->startMainLoop();
    m_gameStarted = true;
}

void TavixNativeIOS::pause() {
    if (m_gameStarted && m_player) {
        m_player->pause();
    }
}

void TavixNativeIOS::resume() {
    if (m_gameStarted && m_player) {
        m_player->resume();
    }
}

void TavixNativeIOS::setExternalInterface(const std::string& name, HostFunction callback) {
    if (m_player) {
        m_player->setRuntimeInterface(name, std::move(callback));
    }
}

void TavixNativeIOS::callExternalInterface(const std::string& name, const std::string& value) {
    if (m_gameStarted && m_player) {
        m_player->callTavixInterface(name, value);
    }
}

void TavixNativeIOS::setFPSBoardEnable(bool enabled) {
    if (m_player) {
        m_player->setFPSBoardEnable(enabled);
    }
}

std::string TavixNativeIOS::getNetworkState() const {
    return m_player ? m_player->getNetworkStatus() : std::string();
}

void TavixNativeIOS::setNetworkStatusChangeCallback(std::function<void(const std::string& state)> callback) {
    if (!m_player) {
        return;
    }
    // The number is not passed on: the host gets the text, read afresh when the change arrives.
    m_player->setNetworkStatusChangeCallback(
        [this, callback = std::move(callback)](std::int64_t) { callback(getNetworkState()); });
}

void TavixNativeIOS::destroy() {
    if (m_player) {
        m_player->destroy();
        m_player.reset();
    }
}

}  // namespace tavix
