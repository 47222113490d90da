#pragma once

namespace tavix {

class TavixNativePlayer_ios;

// The display link: the application's frame clock calls doCaller once per refresh (or every
// `interval` refreshes). Frames are skipped while the application is inactive; a pending reload
// rebuilds the context instead of running a frame.
class TavixRenderTicker {
public:
    TavixRenderTicker();
    ~TavixRenderTicker();
    TavixRenderTicker(const TavixRenderTicker&) = delete;
    TavixRenderTicker& operator=(const TavixRenderTicker&) = delete;

    void startMainLoop(TavixNativePlayer_ios* player);
    void stopMainLoop();
    // Refreshes per frame := the integer part of seconds x 60.
    void setAnimationInterval(double seconds);
    void doCaller();

    int interval() const { return m_interval; }
    bool isAppActive() const { return m_isAppActive; }
    bool isRunning() const { return m_running; }

private:
    void startMainLoopInner();

    bool m_running = false;
    bool m_installed = false;
    int m_interval = 1;
    bool m_isAppActive = false;
    TavixNativePlayer_ios* m_player = nullptr;
    unsigned long long m_activeObserver = 0;
    unsigned long long m_inactiveObserver = 0;
};

}  // namespace tavix
