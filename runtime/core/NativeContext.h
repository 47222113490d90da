#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/ScriptRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace oskit {
class SerialQueue;
}

namespace tavix {

class AsyncTaskSystem;
class MediaSystem;
class Network;
class ScriptEngine;
class Timers;

// Run states of a context; the host hears of starting, running and error.
enum RunState : int {
    RunStateInitial = 0,
    RunStateError = 1,
    RunStateStarting = 2,
    RunStateRunning = 3,
    RunStateStopped = 4,
};

// The native context of one running game: its run state, the systems the core owns (task system,
// script engine) and the frame step. The host derives the full context; the parts of a frame that
// need its GL contexts, logo and touches are the virtual frame hooks below (no-ops here).
class NativeContext {
public:
    NativeContext();
    virtual ~NativeContext();
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    // The process-wide current context (null when none).
    static NativeContext* current();
    static void setCurrent(NativeContext* context);

    bool debugMode() const { return m_debugMode; }
    void setDebugMode(bool value) { m_debugMode = value; }
    // 0 web game, 1 mini game, 2 local page.
    int runMode() const { return m_runMode; }
    void setRunMode(int mode) { m_runMode = mode; }
    bool nativeRender() const { return m_nativeRender; }
    void setNativeRender(bool value) { m_nativeRender = value; }
    // The game started the native display list (nrInit).
    bool nrInitialized() const { return m_nrInitialized; }
    // Marks it; the host shows it on its FPS board.
    virtual void nativeRenderInitialized() { m_nrInitialized = true; }

    // The holder of the script object `tavix_native`; every native call into it goes through here.
    ScriptRef<CoreObject>& tavixNative() { return m_tavixNative; }

    AsyncTaskSystem* asyncTasks() const { return m_asyncTasks.get(); }
    ScriptEngine* scriptEngine() const { return m_scriptEngine.get(); }
    Timers* timers() const { return m_timers.get(); }
    // The network manager of the host's context; null while there is none.
    virtual Network* network() const { return nullptr; }
    // The audio of the host's context; null while there is none.
    virtual MediaSystem* mediaSystem() const { return nullptr; }
    // The queue socket events arrive on ("com.tavix.jsthread"); null while there is none.
    virtual std::shared_ptr<oskit::SerialQueue> jsQueue() const { return nullptr; }

    // --- run state
    int state() const { return m_state; }
    // Stores any value; tells the host "@onState" for starting and running, "@onError" (built
    // from `json`) for error.
    void setState(int state, const std::string& json = {});
    bool started() const { return m_started; }
    int pauseCount() const { return m_pauseCount; }
    void setPauseCount(int count) { m_pauseCount = count; }
    bool reloadPending() const { return m_reloadPending; }
    // The reload happens at the next display-link tick; a non-empty URL becomes the "Entry".
    void requestReload(const std::string& url);
    uint32_t frameCount() const { return m_frameCount; }
    double dt() const { return m_dt; }
    void setDt(double seconds) { m_dt = seconds; }

    // The script's clock (onTick's time, performance.now and the timers), in seconds of the host's
    // frame clock; clockMilliseconds counts from the last startClock.
    using SecondsClock = std::function<double()>;
    void setClock(SecondsClock clock) { m_clock = std::move(clock); }
    double clockSeconds() const;
    void startClock();
    double clockMilliseconds() const;

    // --- per frame
    // Calls `tavix_native.onTick(ms)` (again while it answers -1); true without the script object.
    bool callOnTick();
    // One frame; returns whether it is to be presented.
    bool frameStep(float dt);
    void dispatchTouch(int type, int count, const int64_t ids[], const float xs[], const float ys[]);
    void setConsoleEnabled(bool enabled);

    // A script console entry (JSON text) for the on-screen console view.
    virtual void addJSConsoleLog(const std::string& json);
    // A line for the FPS board's log (type 2: errors).
    virtual void boardLog(int type, const std::string& text);
    // A message to the host through the external-interface bridge.
    virtual void callNative(const std::string& name, const std::string& value);
    // Objects the engine publishes on `tavix_native`; null while the context has none.
    virtual CoreObject* textInputObject();
    virtual CoreObject* domParserObject();

protected:
    // Frame hooks, in the order frameStep runs them.
    virtual void flushTouchMoves() {}
    virtual void updateFpsBoard() {}
    virtual void updateMedia(float) {}
    // Runs the script timers (when there are any) that are due by the clock.
    virtual void updateTimers();
    // Brings the main canvas to the screen and ends the GL frame.
    virtual void presentMainCanvas() {}
    virtual void drawSplash(float) {}
    virtual void finishSplash() {}
    // The main GL context handed something to the screen this frame.
    virtual bool drewToScreen() const { return false; }
    // The main GL context shows a canvas context (2D main canvas or a WebGL context).
    virtual bool screenHasTarget() const { return false; }

    void setStarted(bool value) { m_started = value; }
    void setReloadPending(bool value) { m_reloadPending = value; }
    std::unique_ptr<AsyncTaskSystem>& asyncTaskSlot() { return m_asyncTasks; }
    std::unique_ptr<ScriptEngine>& scriptEngineSlot() { return m_scriptEngine; }
    // Makes fresh timers the script functions reach, replacing earlier ones.
    void createTimers();
    // Timers hold script callbacks: they go while the script engine still exists.
    void releaseTimers();

private:
    bool m_debugMode = false;
    int m_runMode = 0;
    bool m_nativeRender = false;
    bool m_nrInitialized = false;
    ScriptRef<CoreObject> m_tavixNative;
    std::unique_ptr<AsyncTaskSystem> m_asyncTasks;
    std::unique_ptr<ScriptEngine> m_scriptEngine;
    std::unique_ptr<Timers> m_timers;
    int m_state = RunStateInitial;
    bool m_started = false;
    int m_pauseCount = 0;
    bool m_reloadPending = false;
    uint32_t m_frameCount = 0;
    double m_dt = 0;
    SecondsClock m_clock;
    double m_clockStart = 0;
};

}  // namespace tavix
