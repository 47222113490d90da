#include "runtime/core/NativeContext.h"

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/Timers.h"

#include <chrono>

namespace tavix {

namespace {

NativeContext* g_current = nullptr;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

NativeContext::NativeContext() {
    g_current = this;
}

NativeContext::~NativeContext() {
    if (g_current == this) {
        g_current = nullptr;
    }
    releaseTimers();
    // The engine's teardown still reaches this context through the script object, so it goes
    // before the holder that `tavix_native` lives in.
    m_scriptEngine.reset();
    m_tavixNative.reset();
    m_asyncTasks.reset();
}

NativeContext* NativeContext::current() {
    return g_current;
}

void NativeContext::setCurrent(NativeContext* context) {
    g_current = context;
}

void NativeContext::createTimers() {
    releaseTimers();
    // The script's own clock: a timer is due when performance.now() has moved on by its delay.
    // Read without the start offset, which startClock may still move.
    m_timers = std::make_unique<Timers>([this] { return clockSeconds() * 1000.0; });
    m_timers->init();
    Timers::setCurrent(m_timers.get());
}

void NativeContext::releaseTimers() {
    // The destructor forgets the current pointer when it names these timers.
    m_timers.reset();
}

void NativeContext::updateTimers() {
    if (m_timers) {
        m_timers->update();
    }
}

void NativeContext::setState(int state, const std::string& json) {
    m_state = state;
    switch (state) {
        case RunStateStarting:
            callNative("@onState", "{\"state\":\"starting\"}");
            break;
        case RunStateRunning:
            callNative("@onState", "{\"state\":\"running\"}");
            break;
        case RunStateError:
            callNative("@onError", json);
            break;
        default:
            break;
    }
}

void NativeContext::requestReload(const std::string& url) {
    m_reloadPending = true;
    if (!url.empty()) {
        setOptionString("Entry", url);
    }
}

double NativeContext::clockSeconds() const {
    return m_clock ? m_clock() : steadySeconds();
}

void NativeContext::startClock() {
    m_clockStart = clockSeconds();
}

double NativeContext::clockMilliseconds() const {
    return (clockSeconds() - m_clockStart) * 1000.0;
}

bool NativeContext::callOnTick() {
    CoreObject* object = m_tavixNative.get();
    if (!object) {
        return true;
    }
    Variant ms = Variant::fromNumber(clockMilliseconds());
    // The adapter answers -1 when the frame goes on in another call: a browser runs the promise
    // reactions an animation-frame callback queued before the next callback, and where the adapter
    // cannot run them there and then the engine runs them as each outermost call returns. Each call
    // runs at least one of the callbacks due at the frame's start, so a frame ends; the bound only
    // stops a hook that always answers -1.
    constexpr int kMaxCallsPerFrame = 1 << 20;
    for (int calls = 1;; ++calls) {
        Variant result = CoreObject::callMethodByKey(object, VariantNumber, ScriptKeys::OnTick, 1, &ms);
        if (result.toNumber() != -1 || calls == kMaxCallsPerFrame) {
            return result.toBool();
        }
    }
}

bool NativeContext::frameStep(float dt) {
    ++m_frameCount;
    flushTouchMoves();
    updateFpsBoard();
    if (m_scriptEngine) {
        m_scriptEngine->tickPendingReject(true);
    }
    if (m_started && m_reloadPending) {
        return true;
    }
    if (m_asyncTasks) {
        // A long queue of results (a burst of store answers at start-up, say) does not hold back
        // the timers that fall due meanwhile: as in a browser's event loop, they take their turn
        // among the queued functions instead of after all of them.
        m_asyncTasks->update(dt, [this] {
            if (m_started) {
                updateTimers();
            }
        });
    }
    if (!m_started) {
        return true;
    }
    const bool onTick = callOnTick();
    updateMedia(dt);
    // The due timers run after the frame's callbacks (a browser runs them before its rendering
    // step): what they draw goes out with this frame, and a timeout set in a callback runs in it.
    updateTimers();
    presentMainCanvas();
    drawSplash(dt);
    const bool drew = drewToScreen();
    if (m_state == RunStateStarting && drew) {
        setState(RunStateRunning);
        finishSplash();
    }
    // A running game whose animation-frame callbacks drew nothing keeps the previous frame.
    return !(screenHasTarget() && m_state == RunStateRunning && !drew && onTick);
}

void NativeContext::dispatchTouch(int type, int count, const int64_t ids[], const float xs[],
                                  const float ys[]) {
    if (m_scriptEngine) {
        m_scriptEngine->dispatchTouch(type, count, ids, xs, ys);
    }
}

void NativeContext::setConsoleEnabled(bool enabled) {
    if (m_scriptEngine) {
        m_scriptEngine->setConsoleEnabled(enabled);
    }
}

void NativeContext::addJSConsoleLog(const std::string&) {}

void NativeContext::boardLog(int, const std::string&) {}

void NativeContext::callNative(const std::string& name, const std::string& value) {
    ExternalInterface::callNative(name, value);
}

CoreObject* NativeContext::textInputObject() {
    return nullptr;
}

CoreObject* NativeContext::domParserObject() {
    return nullptr;
}

}  // namespace tavix
